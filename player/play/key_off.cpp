#include "play/key_off.h"

#include "play/voice_update.h"
#include "play/xm_format.h"

namespace modplayer {

void ReleaseKey(Channel& channel, const Instrument& instrument) {
    HoldReleasedPanning(channel, instrument);
    channel.keyOff = 1;
    if (instrument.volumeEnvelopeFlags & xm::envelopeOn) return;
    channel.volume = 0;
    channel.updateFlags |= updVolume;
}

}  // namespace modplayer
