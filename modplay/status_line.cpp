#include "status_line.h"

#include <cmath>
#include <cstdio>

namespace modplay {

namespace {

constexpr double kFullScale = 32767.0;
constexpr double kDecibelsPerCell = 3.0;

std::string Meter(uint32_t level) {
    const int lit = MeterCells(level);
    return std::string(static_cast<std::size_t>(lit), '#') +
           std::string(static_cast<std::size_t>(kMeterCells - lit), '.');
}

std::string Place(const PlayStatus& status) {
    char text[96];
    const uint32_t order = status.position >> 16;
    const uint32_t row = status.position & 0xFFFF;
    int used = std::snprintf(text, sizeof text, "%03u", order);
    if (status.songLength > 0) used += std::snprintf(text + used, sizeof text - used, "/%03u", status.songLength);
    used += std::snprintf(text + used, sizeof text - used, " %02u", row);
    if (status.patternRows > 0) std::snprintf(text + used, sizeof text - used, "/%02u", status.patternRows);
    return text;
}

std::string Times(const PlayStatus& status) {
    std::string times = FormatTime(status.timeMs);
    if (status.endless) return times + "/endless";
    if (status.totalMs > 0) times += "/" + FormatTime(status.totalMs);
    return times;
}

std::string MutedList(uint64_t muted) {
    std::string list;
    for (int channel = 0; channel < 64; ++channel)
        if (muted >> channel & 1) list += (list.empty() ? "" : ",") + std::to_string(channel + 1);
    return list;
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

std::string PrintableText(const std::string& text) {
    std::string printable;
    for (char c : text) printable += c >= ' ' && c <= '~' ? c : '?';
    while (!printable.empty() && printable.back() == ' ') printable.pop_back();
    return printable;
}

std::string FormatStatus(const PlayStatus& status) {
    std::string line;
    if (status.songNumber > 0)
        line += "[" + std::to_string(status.songNumber) + "/" + std::to_string(status.songCount) + "] ";
    const std::string title = PrintableText(status.title);
    line += title.empty() ? "(untitled)" : title;
    line += "  " + Place(status) + "  " + Times(status);
    if (status.speed > 0) line += "  spd " + std::to_string(status.speed) + " bpm " + std::to_string(status.bpm);
    char volume[16];
    std::snprintf(volume, sizeof volume, "  vol %2u", status.volume);
    line += volume;
    if (status.mutedChannels != 0) line += "  mute " + MutedList(status.mutedChannels);
    // Ahead of the meters, so a narrow terminal that cuts the line keeps it.
    if (status.paused) line += "  [paused]";
    line += "  L " + Meter(status.levels >> 16) + " R " + Meter(status.levels & 0xFFFF);
    return line;
}

}  // namespace modplay
