// How closely two loudness envelopes follow each other.
#pragma once

#include <vector>

namespace reference {

inline constexpr int kMaxAlignmentWindows = 20;  // 200 ms of 10 ms windows

// Pearson correlation of `a` and `b` over the windows both cover, with `b`
// shifted against `a` by the number of windows (within +-maxShift) that
// correlates best. 0 when either side has no variation there.
double BestAlignedCorrelation(const std::vector<double>& a, const std::vector<double>& b,
                              int maxShift = kMaxAlignmentWindows);

}  // namespace reference
