// The terminal during live playback: keys read one by one without echo,
// and the settings given back however playback ends or stops.
#pragma once

#ifndef _WIN32
#include <termios.h>
#endif

#include <string>
#include <string_view>
#include <vector>

namespace modplay {

enum class Key {
    pause,
    volumeUp,
    volumeDown,
    previousOrder,
    nextOrder,
    quit,
    seekBack,
    seekForward,
    previousSong,
    nextSong,
    help,
    // Channels 1 to 10, one key each: the channel's number plus these.
    mute1 = 100,
    solo1 = 200,
};

inline constexpr int kChannelKeys = 10;

// The channel (0-based) that a mute or solo key names, or -1.
int MutedChannel(Key key);
int SoloChannel(Key key);

// The keys that a run of bytes from the terminal holds. Escape sequences
// other than the arrows are skipped; an arrow with Shift, Ctrl or Alt (or
// after an Escape of its own) seeks; an Escape that no sequence follows is
// the Escape key.
std::vector<Key> DecodeKeys(std::string_view bytes);

// Whether the bytes end inside an escape sequence (a lone Escape
// included): over a slow link the rest may still be on its way.
bool EndsInsideSequence(std::string_view bytes);

// The controlling terminal of the process (opened by name, so it serves
// whatever standard input and output are) put into raw mode: no line
// buffering, no echo, reads that return at once. Signals from the keyboard
// stay on, so Ctrl-C arrives as SIGINT. Raw mode is taken only while the
// process is in the terminal's foreground, and the settings are given back
// on Restore and when destroyed. On Windows it is the console of standard
// input, where Ctrl-C arrives as the console's Ctrl-C event and the process
// is always in the foreground.
class RawTerminal {
public:
    RawTerminal();
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // There is a controlling terminal.
    bool present() const { return fd_ >= 0; }
    bool InForeground() const;
    // Raw mode again, after a Restore or on coming back to the foreground.
    void EnterRaw();
    // Raw mode taken when the process has come to the foreground, and let
    // go (not changed: the shell has it) when it has left. A shell's `fg`
    // sends no signal to a job that runs in the background, so this is
    // asked before each read.
    void FollowForeground();
    void Restore();
    // Waits up to `timeoutMs` for input and returns what has arrived, or
    // nothing; a signal ends the wait early.
    std::string ReadAvailable(int timeoutMs) const;
    // Whether the output understands "erase to the end of the line"
    // (ESC [ K); a Windows console without virtual-terminal sequences does not.
    bool erasesLines() const { return erasesLines_; }
    // Writes to the terminal when the process is in its foreground.
    void Show(const std::string& text) const;
    int Columns() const;

private:
    int fd_ = -1;
    bool raw_ = false;
    bool saved_ = false;
#ifdef _WIN32
    bool erasesLines_ = false;
    unsigned long settings_ = 0;  // the console's input mode
    unsigned long outputSettings_ = 0;
#else
    bool erasesLines_ = true;
    termios settings_{};
#endif
};

}  // namespace modplay
