#include "terminal.h"

namespace modplay {

namespace {

constexpr char kEscape = '\x1b';

bool IsFinalByte(char c) { return c >= '@' && c <= '~'; }

// Skips the escape sequence that starts at `at` (its introducer included)
// and returns where the next key begins; the arrows add their keys.
std::size_t SkipSequence(std::string_view bytes, std::size_t at, std::vector<Key>& keys) {
    std::size_t i = at + 2;  // past Escape and '[' or 'O'
    while (i < bytes.size() && !IsFinalByte(bytes[i])) ++i;
    if (i == bytes.size()) return i;
    if (bytes[i] == 'C') keys.push_back(Key::nextOrder);
    if (bytes[i] == 'D') keys.push_back(Key::previousOrder);
    return i + 1;
}

}  // namespace

std::vector<Key> DecodeKeys(std::string_view bytes) {
    std::vector<Key> keys;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        const bool sequence = c == kEscape && i + 1 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == 'O');
        if (sequence) {
            i = SkipSequence(bytes, i, keys);
            continue;
        }
        if (c == kEscape || c == 'q' || c == 'Q') keys.push_back(Key::quit);
        if (c == ' ') keys.push_back(Key::pause);
        if (c == '+' || c == '=') keys.push_back(Key::volumeUp);
        if (c == '-' || c == '_') keys.push_back(Key::volumeDown);
        ++i;
    }
    return keys;
}

}  // namespace modplay
