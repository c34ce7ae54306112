// Font sizes and family names as every font backend takes them.
#include <cctype>

#include "fonts.h"

namespace platform {

std::string NormaliseFamily(std::string_view family) {
    std::string key;
    for (char c : family)
        if (c != ' ' && c != '-') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

int32_t PointsToPixels(int32_t points) {
    const int64_t scaled = static_cast<int64_t>(points) * kPixelsPerInch;
    return static_cast<int32_t>(scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72);
}

}  // namespace platform
