// The voice mixer: adds every voice's interpolated, ramped samples into the
// MixBuffer.
#pragma once

#include <cstdint>

namespace modplayer {

inline constexpr uint32_t kBlockFrames = 1024;

// Interleaved left/right accumulators of one block. Wider than the 16-bit
// output by far, so the sum of all voices never wraps; the conversion
// saturates it.
extern int64_t MixBuffer[kBlockFrames * 2];

// Adds `frameCount` frames (1..1024) of every voice into the MixBuffer,
// starting at frame `firstFrame`.
void MixVoices(uint32_t firstFrame, uint32_t frameCount);

}  // namespace modplayer
