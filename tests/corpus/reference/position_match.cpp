/*
 * Finds the first block at which two per-block position records differ, over the length they
 * share, and prints one position word as order/row.
 */
#include "position_match.h"

#include <algorithm>

namespace reference {

size_t FirstPositionDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t common = std::min(a.size(), b.size());
    return size_t(std::mismatch(a.begin(), a.begin() + common, b.begin()).first - a.begin());
}

std::string PositionText(uint32_t position) {
    return std::to_string(position >> 16) + "/" + std::to_string(position & 0xFFFF);
}

}  // namespace reference
