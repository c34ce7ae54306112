/*
 * Turns bytes read from the terminal into Key values. DecodeKeys walks them once: ESC [ and ESC O
 * sequences go to SkipSequence, an Escape right before such a sequence counts as Alt, and every
 * other byte goes to AddPlainKey. EndsInsideSequence tells whether the last bytes could still be
 * the start of a sequence.
 */
#include "terminal.h"

namespace modplay {

namespace {

constexpr char kEscape = '\x1b';
// By position: '!' solos channel 1 and ')' channel 10.
constexpr std::string_view kSoloKeys = "!@#$%^&*()";

bool IsFinalByte(char c) { return c >= '@' && c <= '~'; }

// Arrows with a modifier come as ESC [ 1 ; m X, m being 2 and up. Up and
// Down change songs, Up to the next one.
bool HasModifier(std::string_view parameters) { return parameters.find(';') != std::string_view::npos; }

void AddArrow(char final, bool modified, std::vector<Key>& keys) {
    if (final == 'A') keys.push_back(Key::nextSong);
    if (final == 'B') keys.push_back(Key::previousSong);
    if (final == 'C') keys.push_back(modified ? Key::seekForward : Key::nextOrder);
    if (final == 'D') keys.push_back(modified ? Key::seekBack : Key::previousOrder);
}

// Skips the escape sequence that starts at `at` (its introducer included)
// and returns where the next key begins; the arrows add their keys.
std::size_t SkipSequence(std::string_view bytes, std::size_t at, bool alt, std::vector<Key>& keys) {
    std::size_t i = at + 2;  // past Escape and '[' or 'O'
    while (i < bytes.size() && !IsFinalByte(bytes[i])) ++i;
    // A sequence cut off at the end is dropped whole, its final byte never seen.
    if (i == bytes.size()) return i;
    // ESC [ 1 ; 5 C has a ';' and seeks forward; plain ESC [ C goes to the next order.
    AddArrow(bytes[i], alt || HasModifier(bytes.substr(at + 2, i - at - 2)), keys);
    return i + 1;
}

bool StartsSequence(std::string_view bytes, std::size_t at) {
    return bytes[at] == kEscape && at + 1 < bytes.size() && (bytes[at + 1] == '[' || bytes[at + 1] == 'O');
}

void AddPlainKey(char c, std::vector<Key>& keys) {
    if (c == kEscape || c == 'q' || c == 'Q') keys.push_back(Key::quit);
    if (c == ' ') keys.push_back(Key::pause);
    if (c == '+' || c == '=') keys.push_back(Key::volumeUp);
    if (c == '-' || c == '_') keys.push_back(Key::volumeDown);
    if (c == 'h') keys.push_back(Key::seekBack);
    if (c == 'l') keys.push_back(Key::seekForward);
    if (c == 'n') keys.push_back(Key::nextSong);
    if (c == 'p') keys.push_back(Key::previousSong);
    if (c == '?') keys.push_back(Key::help);
    if (c >= '1' && c <= '9') keys.push_back(static_cast<Key>(static_cast<int>(Key::mute1) + (c - '1')));
    // '0' comes after '9', as channel 10.
    if (c == '0') keys.push_back(static_cast<Key>(static_cast<int>(Key::mute1) + 9));
    const std::size_t solo = kSoloKeys.find(c);
    if (solo != std::string_view::npos)
        keys.push_back(static_cast<Key>(static_cast<int>(Key::solo1) + static_cast<int>(solo)));
}

int ChannelOf(Key key, Key first) {
    const int channel = static_cast<int>(key) - static_cast<int>(first);
    // Mute and solo keys lie 100 apart, so a solo key given to MutedChannel falls outside 0..9 and
    // gives -1.
    return channel >= 0 && channel < kChannelKeys ? channel : -1;
}

// Parameter and intermediate bytes, 0x20 to 0x3F; '@' and above end a sequence.
bool IsParameterByte(char c) { return c >= 0x20 && c < '@'; }

}  // namespace

int MutedChannel(Key key) { return ChannelOf(key, Key::mute1); }

int SoloChannel(Key key) { return ChannelOf(key, Key::solo1); }

std::vector<Key> DecodeKeys(std::string_view bytes) {
    std::vector<Key> keys;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (StartsSequence(bytes, i)) {
            i = SkipSequence(bytes, i, false, keys);
        } else if (bytes[i] == kEscape && i + 1 < bytes.size() && StartsSequence(bytes, i + 1)) {
            i = SkipSequence(bytes, i + 1, true, keys);  // Alt as an Escape of its own
        } else {
            AddPlainKey(bytes[i], keys);
            ++i;
        }
    }
    return keys;
}

bool EndsInsideSequence(std::string_view bytes) {
    const std::size_t escape = bytes.rfind(kEscape);
    if (escape == std::string_view::npos) return false;
    std::string_view rest = bytes.substr(escape + 1);
    // A lone Escape at the end counts as open; "\x1b[1;5" is open too, while "\x1b[A" is not, its
    // 'A' being final.
    if (rest.empty()) return true;
    // Escape followed by any other byte is a whole key, so nothing is pending.
    if (rest[0] != '[' && rest[0] != 'O') return false;
    rest.remove_prefix(1);
    for (char c : rest)
        if (!IsParameterByte(c)) return false;
    return true;
}

}  // namespace modplay
