#include "play/key_off.h"

#include "play/channel_volume.h"
#include "play/voice_update.h"
#include "play/xm_format.h"

namespace modplayer {

void ReleaseKey(Channel& channel, const Instrument& instrument) {
    HoldReleasedPanning(channel, instrument);
    channel.keyOff = 1;
    if (instrument.volumeEnvelopeFlags & xm::envelopeOn) return;
    SetChannelVolume(channel, 0);
}

}  // namespace modplayer
