// The one line that live playback keeps up to date on the terminal.
#pragma once

#include <cstdint>
#include <string>

namespace modplay {

struct PlayStatus {
    std::string title;
    uint32_t position = 0;  // order << 16 | row
    uint32_t timeMs = 0;
    uint32_t levels = 0;  // left << 16 | right, each 0..32767
    uint32_t volume = 25;  // 0..25
    bool paused = false;
};

inline constexpr int kMeterCells = 16;

// Cells lit for a level of 0..32767: 3 dB a cell, the top cell at full
// scale; silence lights none.
int MeterCells(uint32_t level);

// "m:ss" for elapsed time; minutes grow as they need.
std::string FormatTime(uint32_t ms);

// Title, order/row, time, volume, a mark while paused, both meters.
std::string FormatStatus(const PlayStatus& status);

}  // namespace modplay
