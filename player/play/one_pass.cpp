#include "play/one_pass.h"

#include <cstring>

namespace modplayer {

namespace {

// One bit per row of each order position. Rows from 256 on exist only in
// patterns stored empty with an odd row count; they are not recorded, which
// at worst lets such a pattern play through once more.
constexpr int32_t kOrders = 256;
constexpr int32_t kRows = 256;
uint64_t playedRows[kOrders][kRows / 64];

bool Recordable(int32_t order, int32_t row) { return order >= 0 && order < kOrders && row >= 0 && row < kRows; }

void Forget(int32_t order, int32_t row) { playedRows[order][row / 64] &= ~(uint64_t{1} << (row % 64)); }

}  // namespace

void StartPass() { std::memset(playedRows, 0, sizeof playedRows); }

bool EnterRow(int32_t order, int32_t row, int32_t loopFromRow) {
    if (!Recordable(order, row)) return true;
    for (int32_t r = row; r <= loopFromRow && r < kRows; ++r) Forget(order, r);
    uint64_t& word = playedRows[order][row / 64];
    const uint64_t bit = uint64_t{1} << (row % 64);
    const bool firstTime = (word & bit) == 0;
    word |= bit;
    return firstTime;
}

}  // namespace modplayer
