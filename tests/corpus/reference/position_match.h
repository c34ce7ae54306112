// Where two per-block position records first part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace reference {

// Index of the first block, among those both records hold, whose positions
// differ; the common length when they agree throughout.
size_t FirstPositionDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

// "order/row" of an order << 16 | row word.
std::string PositionText(uint32_t position);

}  // namespace reference
