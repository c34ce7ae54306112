/*
 * Builds the playback status line from a PlayStatus. Small helpers format each part; Line joins
 * them under a Fit that says which parts stay and how wide the name and meters are. The
 * width-limited FormatStatus rebuilds the whole line after each step that shrinks or drops a part,
 * stopping once it fits.
 */
#include "status_line.h"

#include <cmath>
#include <cstdio>

#include "printable_text.h"

namespace modplay {

namespace {

constexpr double kFullScale = 32767.0;
constexpr double kDecibelsPerCell = 3.0;
constexpr std::size_t kShortestTitle = 12;
constexpr int kShortestMeter = 4;

// How much of the line a width leaves: the cells of each meter (0: no
// meters), the characters of the name (npos: all of it) and which parts
// stay.
struct Fit {
    int meterCells = kMeterCells;
    std::size_t nameColumns = std::string::npos;
    bool tempo = true;
    bool volume = true;
    bool songNumber = true;
};

// Scales the 16-cell reading to `cells`, rounding to nearest: 13 of 16 in 4 cells gives (52 + 8) /
// 16 = 3 '#' and one '.'.
std::string Meter(uint32_t level, int cells) {
    const int lit = (MeterCells(level) * cells + kMeterCells / 2) / kMeterCells;
    return std::string(static_cast<std::size_t>(lit), '#') + std::string(static_cast<std::size_t>(cells - lit), '.');
}

std::string Place(const PlayStatus& status) {
    char text[96];
    // Position 0x0003000A gives "003", then for instance "/045", " 10" and "/64"; snprintf's
    // return moves `used` past each part.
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

// Bits 0 and 2 set give "1,3".
std::string MutedList(uint64_t muted) {
    std::string list;
    for (int channel = 0; channel < 64; ++channel)
        if (muted >> channel & 1) list += (list.empty() ? "" : ",") + std::to_string(channel + 1);
    return list;
}

// The title, with the file name beside it or in its place.
std::string Name(const PlayStatus& status) {
    const std::string title = PrintableText(status.title);
    const std::string file = PrintableText(status.fileName);
    if (title.empty()) return file.empty() ? "(untitled)" : file;
    return file.empty() ? title : title + " (" + file + ")";
}

std::string Line(const PlayStatus& status, const Fit& fit) {
    std::string line;
    if (status.songNumber > 0 && fit.songNumber)
        line += "[" + std::to_string(status.songNumber) + "/" + std::to_string(status.songCount) + "] ";
    // A nameColumns of zero drops the name and its two spaces altogether.
    if (fit.nameColumns > 0) line += CutToWidth(Name(status), fit.nameColumns) + "  ";
    line += Place(status) + "  " + Times(status);
    if (status.speed > 0 && fit.tempo)
        line += "  spd " + std::to_string(status.speed) + " bpm " + std::to_string(status.bpm);
    char volume[16];
    std::snprintf(volume, sizeof volume, "  vol %2u", status.volume);
    if (fit.volume) line += volume;
    if (status.mutedChannels != 0) line += "  mute " + MutedList(status.mutedChannels);
    if (status.paused) line += "  [paused]";
    if (fit.meterCells > 0)
        line += "  L " + Meter(status.levels >> 16, fit.meterCells) + " R " +
                Meter(status.levels & 0xFFFF, fit.meterCells);
    return line;
}

}  // namespace

int MeterCells(uint32_t level) {
    if (level == 0) return 0;
    // Half scale, 16384, is about -6 dB and lights lround(16 - 2.0) = 14 cells; a level of 1 is
    // about -90 dB and clamps to 0, and levels above 32767 clamp to 16.
    const double decibels = 20.0 * std::log10(level / kFullScale);
    const long cells = std::lround(kMeterCells + decibels / kDecibelsPerCell);
    if (cells < 0) return 0;
    return cells > kMeterCells ? kMeterCells : static_cast<int>(cells);
}

std::string FormatTime(uint32_t ms) {
    const uint32_t seconds = ms / 1000;
    char text[16];
    // Minutes are not wrapped into hours: 3725000 ms gives "62:05".
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

std::string FormatStatus(const PlayStatus& status) { return Line(status, Fit{}); }

std::string FormatStatus(const PlayStatus& status, std::size_t columns) {
    Fit fit;
    const auto fits = [&] { return TextWidth(Line(status, fit)) <= columns; };
    // The meters lose one cell per try, from 16 down to no fewer than 4, each try rebuilding the
    // line.
    for (; !fits() && fit.meterCells > kShortestMeter; --fit.meterCells) {
    }
    const std::size_t nameWidth = TextWidth(Name(status));
    // The name starts at its full width and shrinks no lower than 12 columns; a narrower name is
    // left as it is here.
    for (fit.nameColumns = nameWidth; !fits() && fit.nameColumns > kShortestTitle; --fit.nameColumns) {
    }
    // Each part goes only if the line still overflows after the step before.
    if (!fits()) fit.meterCells = 0;
    if (!fits()) fit.tempo = false;
    if (!fits()) fit.volume = false;
    if (!fits()) fit.songNumber = false;
    while (!fits() && fit.nameColumns > 0) --fit.nameColumns;
    // What still does not fit is cut at the right.
    return CutToWidth(Line(status, fit), columns);
}

}  // namespace modplay
