// The terminal on POSIX systems: the controlling terminal opened by name,
// raw mode through termios, input through poll, and the width from the
// terminal's window size.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "terminal.h"

namespace modplay {

RawTerminal::RawTerminal() {
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return;
    EnterRaw();
}

RawTerminal::~RawTerminal() {
    Restore();
    if (fd_ >= 0) close(fd_);
}

bool RawTerminal::InForeground() const { return fd_ >= 0 && tcgetpgrp(fd_) == getpgrp(); }

// From the background, changing the settings would stop the process
// (SIGTTOU); it waits to come forward instead. The settings to give back
// are the ones found on coming forward: in the background the terminal
// holds the shell's own, its line editor's.
void RawTerminal::EnterRaw() {
    if (fd_ < 0 || raw_ || !InForeground()) return;
    saved_ = tcgetattr(fd_, &settings_) == 0;
    if (!saved_) return;
    termios raw = settings_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    raw_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
}

void RawTerminal::FollowForeground() {
    if (fd_ < 0) return;
    const bool inFront = InForeground();
    if (inFront && !raw_) EnterRaw();
    if (!inFront && raw_) raw_ = false;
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
