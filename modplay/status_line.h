// The one line that live playback keeps up to date on the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace modplay {

struct PlayStatus {
    std::string title;      // as decoded for the terminal
    uint32_t position = 0;  // order << 16 | row
    uint32_t timeMs = 0;    // sound played
    uint32_t levels = 0;    // left << 16 | right, each 0..32767
    uint32_t volume = 25;   // 0..25
    bool paused = false;
    // What the song as a whole holds; 0 where it is not known.
    uint32_t songLength = 0;   // orders
    uint32_t patternRows = 0;  // rows of the pattern at `position`
    uint32_t totalMs = 0;      // one pass
    bool endless = false;      // the song never ends: no total time
    uint32_t speed = 0;
    uint32_t bpm = 0;
    uint64_t mutedChannels = 0;  // bit c: channel c + 1 is silent
    uint32_t songNumber = 0;     // 1-based; 0: the only song
    uint32_t songCount = 0;
    std::string fileName = {};  // of the module, shown beside the title (in its place when untitled)
};

inline constexpr int kMeterCells = 16;

// Cells lit for a level of 0..32767: 3 dB a cell, the top cell at full
// scale; silence lights none.
int MeterCells(uint32_t level);

// "m:ss" for elapsed time; minutes grow as they need.
std::string FormatTime(uint32_t ms);

// Song number, title (and file name), order/row of the song, time of the
// total, speed and BPM, volume, muted channels, a mark while paused, both
// meters.
std::string FormatStatus(const PlayStatus& status);

// The same in at most `columns` characters: the meters and the title
// shorten first, then the meters, tempo, volume, song number and title go,
// so that place, time, pause and mutes stay as long as they can.
std::string FormatStatus(const PlayStatus& status, std::size_t columns);

}  // namespace modplay
