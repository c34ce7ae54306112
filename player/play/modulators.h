// The modulators the volume column and the effect column share: vibrato,
// tremolo, tone portamento and tremor, and the oscillator behind the first two.
#pragma once

#include <cstdint>

#include "play/song.h"

namespace modplayer {

extern const uint8_t kSineTable[32];

// Offset for the current position (-127..127 shape times depth, >> 5), then
// advances the position by `speed` modulo 64.
int32_t OscillatorStep(uint8_t& position, uint8_t speed, int8_t depth, uint8_t waveform);

void VibratoStep(Channel& channel);
void TremoloStep(Channel& channel);
void TonePortaStep(Channel& channel);
void TremorStep(Channel& channel);

}  // namespace modplayer
