#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace modplay {

namespace {

constexpr char kEscape = '\x1b';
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
    if (i == bytes.size()) return i;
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
    if (c == '0') keys.push_back(static_cast<Key>(static_cast<int>(Key::mute1) + 9));
    const std::size_t solo = kSoloKeys.find(c);
    if (solo != std::string_view::npos) keys.push_back(static_cast<Key>(static_cast<int>(Key::solo1) + static_cast<int>(solo)));
}

int ChannelOf(Key key, Key first) {
    const int channel = static_cast<int>(key) - static_cast<int>(first);
    return channel >= 0 && channel < kChannelKeys ? channel : -1;
}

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

RawTerminal::RawTerminal() {
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return;
    saved_ = tcgetattr(fd_, &settings_) == 0;
    EnterRaw();
}

RawTerminal::~RawTerminal() {
    Restore();
    if (fd_ >= 0) close(fd_);
}

bool RawTerminal::InForeground() const { return fd_ >= 0 && tcgetpgrp(fd_) == getpgrp(); }

// From the background, changing the settings would stop the process
// (SIGTTOU); it waits to come forward instead.
void RawTerminal::EnterRaw() {
    if (!saved_ || raw_ || !InForeground()) return;
    termios raw = settings_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    raw_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
}

void RawTerminal::Restore() {
    if (raw_) tcsetattr(fd_, TCSANOW, &settings_);
    raw_ = false;
}

std::string RawTerminal::ReadAvailable(int timeoutMs) const {
    if (!raw_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return {};
    }
    pollfd input{fd_, POLLIN, 0};
    const int ready = poll(&input, 1, timeoutMs);
    if (ready > 0 && (input.revents & POLLIN) == 0) {
        // A terminal that hung up stays ready for ever; wait as if it were
        // quiet rather than spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return {};
    }
    if (ready <= 0) return {};
    char bytes[64];
    const ssize_t count = read(fd_, bytes, sizeof bytes);
    return count > 0 ? std::string(bytes, static_cast<std::size_t>(count)) : std::string{};
}

void RawTerminal::Show(const std::string& text) const {
    if (!InForeground()) return;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(fd_, text.data() + written, text.size() - written);
        if (count <= 0) return;
        written += static_cast<std::size_t>(count);
    }
}

int RawTerminal::Columns() const {
    winsize size{};
    if (fd_ < 0 || ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

}  // namespace modplay
