// The terminal during live playback: keys read one by one without echo,
// and the settings given back however playback ends.
#pragma once

#ifndef _WIN32
#include <termios.h>
#endif

#include <string>
#include <string_view>
#include <vector>

namespace modplay {

enum class Key { pause, volumeUp, volumeDown, previousOrder, nextOrder, quit };

// The keys that a run of bytes from the terminal holds. Escape sequences
// other than the left and right arrows are skipped; an Escape that no
// sequence follows is the Escape key.
std::vector<Key> DecodeKeys(std::string_view bytes);

// Puts a terminal into raw mode (no line buffering, no echo, reads that
// return at once) and restores its settings when destroyed. Signals from
// the keyboard stay on, so Ctrl-C arrives as SIGINT (on Windows as the
// console's Ctrl-C event).
class RawTerminal {
public:
    explicit RawTerminal(int fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool active() const { return active_; }
    // Whether the output understands "erase to the end of the line"
    // (ESC [ K); a Windows console without virtual-terminal sequences does not.
    bool erasesLines() const { return erasesLines_; }
    // Waits up to `timeoutMs` for input and returns what has arrived, or
    // nothing; a signal ends the wait early.
    std::string ReadAvailable(int timeoutMs) const;

private:
    int fd_;
    bool active_ = false;
#ifdef _WIN32
    bool erasesLines_ = false;
    unsigned long savedMode_ = 0;  // the console's input and output modes
    unsigned long savedOutputMode_ = 0;
#else
    bool erasesLines_ = true;
    termios saved_{};
#endif
};

// Columns of the terminal on `fd`, or 80 when it does not say.
int TerminalColumns(int fd);

}  // namespace modplay
