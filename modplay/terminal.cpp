#include "terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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

RawTerminal::RawTerminal(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
}

RawTerminal::~RawTerminal() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
}

std::string RawTerminal::ReadAvailable(int timeoutMs) const {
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

int TerminalColumns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

}  // namespace modplay
