// Frames pulled by the caller (ModPlayerRead): the song rendered straight
// into the caller's buffer, a block at most at a time, as the output thread
// renders it into the ring.
#pragma once

#include <cstddef>
#include <cstdint>

#include "output/mod_player.h"

namespace modplayer {

// Renders `frames` frames into `out` (interleaved stereo) and returns the
// frames of song among them; the rest is silence. Leaves the status for the
// getters.
std::size_t ReadFrames(ModPlayer& player, int16_t* out, std::size_t frames);
std::size_t ReadFramesAsFloat(ModPlayer& player, float* out, std::size_t frames);

// Runs the song on by `frames` frames without output, mixing all the same so
// the voices stand where they would after a render. Returns the frames of
// song passed.
uint64_t SkipFrames(ModPlayer& player, uint64_t frames);

}  // namespace modplayer
