#include "status_line.h"

#include <cmath>
#include <cstdio>

namespace modplay {

namespace {

constexpr double kFullScale = 32767.0;
constexpr double kDecibelsPerCell = 3.0;

std::string Meter(uint32_t level) {
    const int lit = MeterCells(level);
    return std::string(static_cast<std::size_t>(lit), '#') + std::string(static_cast<std::size_t>(kMeterCells - lit), '.');
}

// Module titles are raw bytes padded with spaces or zeros; only printable
// ones reach the terminal.
std::string PrintableTitle(const std::string& title) {
    std::string printable;
    for (char c : title) printable += c >= ' ' && c <= '~' ? c : '?';
    while (!printable.empty() && printable.back() == ' ') printable.pop_back();
    return printable.empty() ? "(untitled)" : printable;
}

}  // namespace

int MeterCells(uint32_t level) {
    if (level == 0) return 0;
    const double decibels = 20.0 * std::log10(level / kFullScale);
    const long cells = std::lround(kMeterCells + decibels / kDecibelsPerCell);
    if (cells < 0) return 0;
    return cells > kMeterCells ? kMeterCells : static_cast<int>(cells);
}

std::string FormatTime(uint32_t ms) {
    const uint32_t seconds = ms / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

std::string FormatStatus(const PlayStatus& status) {
    char place[48];
    std::snprintf(place, sizeof place, "%03u/%02u  %s  vol %2u", status.position >> 16, status.position & 0xFFFF,
                  FormatTime(status.timeMs).c_str(), status.volume);
    std::string line = PrintableTitle(status.title);
    line += "  ";
    line += place;
    // Ahead of the meters, so a narrow terminal that cuts the line keeps it.
    if (status.paused) line += "  [paused]";
    line += "  L " + Meter(status.levels >> 16) + " R " + Meter(status.levels & 0xFFFF);
    return line;
}

}  // namespace modplay
