/*
 * Makes stored and given text fit to print. Utf8At strictly decodes one UTF-8 character.
 * PrintableText keeps valid characters and turns bad bytes and control characters into '?'.
 * TrackerText reads text that is not valid UTF-8 as a whole through the code page 437 table and
 * re-encodes it with AppendUtf8. TextWidth and CutToWidth count characters by skipping
 * continuation bytes, so they expect UTF-8 input, such as what the other two functions return.
 */
#include "printable_text.h"

#include <cstdint>

namespace modplay {

namespace {

// Code page 437 from 0x80 on, as Unicode code points.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// C0 controls, DEL, and the C1 range 0x80 to 0x9F.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Example: U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the valid UTF-8 character at `at` (its code point in `c`),
// or 0 where the bytes there are not one: overlong forms, surrogates and
// code points past U+10FFFF included.
std::size_t Utf8At(const std::string& text, std::size_t at, char32_t& c) {
    // Reading bytes as uint8_t keeps the comparisons below the same whether char is signed or not.
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    // A lead byte from 0x80 to 0xBF is a continuation byte, so its length is 0 and it is rejected.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // Lead bytes above 0xF4 can only start code points past U+10FFFF. The size check rejects a
    // sequence cut off at the end before any byte past the text is read.
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
    // 0x7F >> length keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3, and 0x07 for 4.
    c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        c = c << 6 | (byte(at + i) & 0x3F);
    }
    // kLeast is indexed by length and holds the smallest code point that needs that many bytes.
    // Example: C0 80 decodes to 0, which is below 0x80, so it is rejected as overlong.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
    return length;
}

// A single bad sequence anywhere makes the whole string invalid, which sends TrackerText down the
// code page 437 path.
bool IsValidUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8At(text, at, c);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

void TrimTrailingSpaces(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

}  // namespace

std::string PrintableText(const std::string& text) {
    std::string printable;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8At(text, at, c);
        if (length == 0 || IsControl(c)) {
            printable += '?';
            // An invalid byte advances by one so decoding resyncs at the next byte. A valid
            // control character such as U+0085 (C2 85) becomes a single '?'.
            at += length == 0 ? 1 : length;
            continue;
        }
        // The bytes are copied as they stand, because they are already valid UTF-8.
        printable.append(text, at, length);
        at += length;
    }
    // Only ASCII spaces are trimmed, after replacement, so a trailing '?' stays.
    TrimTrailingSpaces(printable);
    return printable;
}

std::string TrackerText(const std::string& stored) {
    if (IsValidUtf8(stored)) return PrintableText(stored);
    std::string text;
    for (char byte : stored) {
        const auto b = static_cast<uint8_t>(byte);
        // Bytes below 0x80 map to themselves, so ASCII control bytes still reach the check below.
        const char32_t c = b < 0x80 ? b : kCp437High[b - 0x80];
        if (IsControl(c))
            text += '?';
        else
            AppendUtf8(text, c);
    }
    TrimTrailingSpaces(text);
    return text;
}

std::size_t TextWidth(const std::string& utf8) {
    std::size_t width = 0;
    for (char byte : utf8)
        if ((static_cast<uint8_t>(byte) & 0xC0) != 0x80) ++width;
    return width;
}

std::string CutToWidth(const std::string& utf8, std::size_t columns) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        if ((static_cast<uint8_t>(utf8[at]) & 0xC0) == 0x80) continue;
        // The cut falls at the lead byte of character columns+1. Example: "aéb" with 2 columns
        // cuts at 'b' and returns "aé". Text of at most `columns` characters comes back whole.
        if (width++ == columns) return utf8.substr(0, at);
    }
    return utf8;
}

}  // namespace modplay
