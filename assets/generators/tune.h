// The demo tune: an XM module written from the score and the synthesised
// instruments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assets {

inline constexpr std::size_t kTuneSize = 34050;

// The module's bytes, exactly kTuneSize of them: the crash, the last sample
// in the file, takes up whatever the rest leaves.
std::vector<uint8_t> MakeTune();

}  // namespace assets
