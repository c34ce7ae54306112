// The block conversion of the renderer, sixteen values at a time with AVX2.
#pragma once

#include <cstdint>

namespace modplayer {

// Converts the 2048 values of a mixed block into `out` exactly as
// ConvertSample does, and adds the output magnitudes of the left (even) and
// right (odd) values to the two sums. Returns false, having done nothing,
// when `volume` is above 32768 (the narrow products rely on it) or where the
// loop is not built. Call it only where the processor has AVX2.
bool ConvertBlockAvx2(const int64_t* mix, int16_t* out, uint32_t volume, uint32_t& leftSum, uint32_t& rightSum);

}  // namespace modplayer
