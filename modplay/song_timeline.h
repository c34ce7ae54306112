// Where a song is when: the time, speed and BPM at which one pass first
// reaches each row, found by running the sequencer without mixing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modplay {

struct RowStamp {
    uint32_t timeMs = 0;
    uint16_t speed = 0;
    uint16_t bpm = 0;
    bool reached = false;
};

struct SongTimeline {
    std::vector<RowStamp> rows;  // by order << 8 | row
    uint32_t length = 0;         // orders in the song
    uint32_t channels = 0;
    std::vector<uint32_t> orderRows;  // rows of the pattern at each order
    uint64_t frames = 0;              // one pass, at most the limit
    bool ends = true;                 // false: the pass was cut at the limit

    // The row of a position (order << 16 | row) if the pass reached it.
    const RowStamp* At(uint32_t position) const;
    // The first time the pass is in `order`, or -1 when it never is.
    int64_t OrderStartMs(uint32_t order) const;
    // The order the pass is in at `timeMs`: the one that starts last at or
    // before it.
    uint32_t OrderAt(int64_t timeMs) const;
    uint32_t TotalMs() const;
};

// Leaves the player stopped. False when the module does not load.
bool MeasureSong(const std::string& path, uint64_t frameLimit, SongTimeline& timeline);

}  // namespace modplay
