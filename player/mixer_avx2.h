// The mixer's most frequent loop, four frames at a time with AVX2.
#pragma once

#include <cstdint>

namespace modplayer {

// Mixes frames of a voice whose steady levels are whole multiples of 128
// into the interleaved accumulators `out`, as the plain loop does:
// `leftFactor` and `rightFactor` are the levels / 128. `position` is the
// 32.32 play position, moved by `advance` per frame (two's complement for a
// backward voice). Mixes a multiple of four frames, the most that fit in
// `frames`, and returns how many; 0 when the processor lacks AVX2.
uint32_t MixWholeLevelsAvx2(const int16_t* data, int64_t* out, uint32_t frames, uint64_t position,
                            uint64_t advance, int32_t leftFactor, int32_t rightFactor);

}  // namespace modplayer
