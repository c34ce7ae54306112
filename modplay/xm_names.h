// The names an XM file carries that the player has no use for: the
// tracker's, the instruments' and the samples'. Read straight from the
// file's headers; a file cut short gives the names before the cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modplay {

struct InstrumentNames {
    std::string name;
    std::vector<std::string> samples;
};

struct XmNames {
    std::string tracker;
    std::vector<InstrumentNames> instruments;
    uint32_t sampleCount = 0;
};

XmNames ReadXmNames(const std::vector<uint8_t>& bytes);

}  // namespace modplay
