// Reads a tune written as text into XM patterns.
//
// The score is made of bars and patterns:
//
//   bar NAME INSTRUMENT  followed by 16 steps (they may run over several lines)
//   pattern NUMBER [description]
//     CHANNEL BAR BAR BAR BAR     one line per channel, "-" for a silent bar
//
// A step is one of
//   .        nothing
//   ^        key off
//   A4, C#5  a note of the bar's instrument
//   k s h c  kick, snare, hi-hat or crash at C-4, whatever the bar's instrument
//   ~        no note, the previous step's effect again (vibrato, arpeggio...)
// and may carry a volume, "@" and 0..64 in decimal, and an effect, ":" with
// the effect digit and its two hex parameter digits (":037", ":443", ":A04").
// A note with tone portamento (effect 3) is written without an instrument,
// so it glides from the note that sounds instead of restarting it.
// A word that begins with "#" starts a comment, which runs to the end of the
// line (a sharp inside a note, as in "C#5", does not).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xm_writer.h"

namespace assets {

inline constexpr int kStepsPerBar = 16;
inline constexpr int kBarsPerPattern = 4;

struct ScoreLayout {
    std::vector<std::string> channelNames;                        // in channel order
    std::function<uint8_t(const std::string&)> instrumentNumber;  // 0 = unknown
};

// Patterns indexed by their number; throws std::runtime_error naming the line
// of the first mistake.
std::vector<xmw::PatternDef> ParseScore(const std::string& text, const ScoreLayout& layout);

}  // namespace assets
