// The instruments' volume and panning envelopes, one tick at a time.
#pragma once

#include "song/channel.h"
#include "song/song.h"

namespace modplayer {

enum class EnvelopeKind { volume, panning };

// Moves the channel's envelope of that kind on by one tick.
void EnvelopeStep(Channel& channel, const Instrument& instrument, EnvelopeKind kind);
// Moves the channel's envelope of that kind to where it stands `position`
// ticks after its start and takes that tick's step there (effect L).
void EnvelopeSeek(Channel& channel, const Instrument& instrument, EnvelopeKind kind, int32_t position);
// At a key release: freezes a panning envelope that has held at its sustain
// point since a tick before this one.
void HoldReleasedPanning(Channel& channel, const Instrument& instrument, bool envelopesStepped);

}  // namespace modplayer
