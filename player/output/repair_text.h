// The loader's repairs (load/repairs.h) in words, as ModPlayerRepairText
// gives them: "pattern 3: 2 cells past its data, cut".
#pragma once

#include <cstddef>
#include <cstdint>

#include "load/repairs.h"

namespace modplayer {

inline constexpr std::size_t kRepairTextBytes = 96;

struct RepairTexts {
    uint32_t count;  // lines worded, one for each kept repair
    char lines[kKeptRepairs][kRepairTextBytes];
};

// Words every kept repair. Patterns are numbered from 0, as the order list
// names them; instruments and samples from 1, as trackers show them.
void WordRepairs(const Repairs& repairs, RepairTexts& texts);

}  // namespace modplayer
