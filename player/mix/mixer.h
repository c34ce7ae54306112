// The voice mixer: adds every voice's interpolated, ramped samples into the
// MixBuffer.
#pragma once

#include <cstdint>

namespace modplayer {

inline constexpr uint32_t kBlockFrames = 1024;

// Adds `frameCount` frames (1..1024) of every voice into the MixBuffer,
// starting at frame `firstFrame`.
void MixVoices(uint32_t firstFrame, uint32_t frameCount);

}  // namespace modplayer
