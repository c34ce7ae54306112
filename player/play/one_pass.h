// The rows played in the current pass through a song. A pass ends where a
// no-loop playback ends, or at the first row tick that returns to a row
// already played other than through a pattern loop: that is how a song's
// length is found, and it keeps songs that loop by a jump from running
// forever when they are rendered once.
#pragma once

#include <cstdint>

namespace modplayer {

// One bit per row of each order position. Rows from 256 on exist only in
// patterns stored empty with an odd row count; they are not recorded, which
// at worst lets such a pattern play through once more.
struct OnePass {
    uint64_t playedRows[256][256 / 64];
};

// Forgets every row; the next row tick begins a new pass.
void StartPass(OnePass& pass);

// Records the row that a row tick is about to play. Returns false when the
// row was already played in this pass. `loopFromRow` is the row of a pattern
// loop that jumped back here, or -1: the rows a loop repeats are forgotten
// first, since repeating them is what the loop is for.
bool EnterRow(OnePass& pass, int32_t order, int32_t row, int32_t loopFromRow);

}  // namespace modplayer
