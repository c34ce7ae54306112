// The pitch of a rendered tone, tick by tick: for fixture modules that play
// one looped sine wave, so that every upward zero crossing starts a cycle.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace reference {

// Frequency in Hz during each tick of `tickFrames` frames, read from the
// middle of the tick (the players' volume ramps at note starts are left
// out); none where fewer than three cycles start there.
std::vector<std::optional<double>> PitchTrack(const std::vector<int16_t>& mid, uint32_t tickFrames);

}  // namespace reference
