// The modulators the volume column and the effect column share: vibrato,
// tremolo, tone portamento and tremor.
#pragma once

#include <cstdint>

#include "song/channel.h"
#include "song/song.h"

namespace modplayer {

// Half a sine cycle, 0 up to 255 and back: the tremolo's shape.
extern const uint8_t kHalfSineTable[32];

// Period offset of the vibrato at `position` (0..63) of its cycle, for a
// depth of 0..15 and the waveform of the vibrato control.
int32_t VibratoOffset(uint8_t position, int32_t depth, uint8_t waveform);

// The period offset of this tick: the vibrato at its current position, which
// then moves on by the speed. The offset stands until the next step (see
// Vibrato::standingOffset); the row tick does not step.
void VibratoStep(Channel& channel);
void TremoloStep(Channel& channel);
void TonePortaStep(const Song& song, Channel& channel);
// With glissando on, a tone portamento's rows sound on the semitone nearest
// the period, the row tick included.
void GlissandoHold(const Song& song, Channel& channel);
void TremorStep(Channel& channel);

}  // namespace modplayer
