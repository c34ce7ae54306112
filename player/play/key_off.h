// Releasing a channel's key, by a key-off note or effect K.
#pragma once

#include "song/channel.h"
#include "song/song.h"

namespace modplayer {

// The envelopes leave their sustain points and the fadeout starts. Without a
// volume envelope the channel's volume drops to 0, and a volume set in the
// same cell or later brings the released note back, fading (test: KeyOff
// WithoutEnvelopeAVolumeBringsTheNoteBack).
// `envelopesStepped`: the envelopes have taken this tick's step already.
void ReleaseKey(Channel& channel, const Instrument& instrument, bool envelopesStepped = false);
// Only the envelopes' part: the key is up before the tick's envelope step.
void ReleaseKeyBeforeEnvelopes(Channel& channel, const Instrument& instrument);

}  // namespace modplayer
