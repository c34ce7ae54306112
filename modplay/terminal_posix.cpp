// The terminal on POSIX systems: raw mode through termios, input through
// poll, and the width from the terminal's window size.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "terminal.h"

namespace modplay {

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
