/*
 * Keeps one bit per row of each order position, so a row tick can tell a new row from a repeated
 * one.
 */
#include "play/one_pass.h"

#include <cstring>

namespace modplayer {

namespace {

constexpr int32_t kOrders = 256;
constexpr int32_t kRows = 256;

bool Recordable(int32_t order, int32_t row) { return order >= 0 && order < kOrders && row >= 0 && row < kRows; }

void Forget(OnePass& pass, int32_t order, int32_t row) {
    // Row 70 clears bit 6 of word 1.
    pass.playedRows[order][row / 64] &= ~(uint64_t{1} << (row % 64));
}

}  // namespace

void StartPass(OnePass& pass) { std::memset(pass.playedRows, 0, sizeof pass.playedRows); }

bool EnterRow(OnePass& pass, int32_t order, int32_t row, int32_t loopFromRow) {
    if (!Recordable(order, row)) return true;
    // A loop from row 12 back to row 4 forgets rows 4 to 12; with -1 it forgets none.
    for (int32_t r = row; r <= loopFromRow && r < kRows; ++r) Forget(pass, order, r);
    uint64_t& word = pass.playedRows[order][row / 64];
    const uint64_t bit = uint64_t{1} << (row % 64);
    const bool firstTime = (word & bit) == 0;
    word |= bit;
    return firstTime;
}

}  // namespace modplayer
