/*
 * Marks a channel's key as released after first letting a panning envelope held at its sustain
 * point freeze there; ReleaseKey also drops the volume to 0 when the instrument's volume envelope
 * is off.
 */
#include "play/key_off.h"

#include "play/channel_volume.h"
#include "play/envelope.h"
#include "song/xm_format.h"

namespace modplayer {

void ReleaseKey(Channel& channel, const Instrument& instrument, bool envelopesStepped) {
    HoldReleasedPanning(channel, instrument, envelopesStepped);
    channel.runs.keyOff = 1;
    if (instrument.volumeEnvelopeFlags & xm::envelopeOn) return;
    SetChannelVolume(channel, 0);
}

void ReleaseKeyBeforeEnvelopes(Channel& channel, const Instrument& instrument) {
    HoldReleasedPanning(channel, instrument, false);
    channel.runs.keyOff = 1;
}

}  // namespace modplayer
