// The Windows console during live playback: key presses read as console
// input events and handed on as the bytes a terminal would send (the arrows
// as their escape sequences), and the console's modes given back at the end.
// A console has no foreground and background, so it is always in front.
#include <io.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

#include "terminal.h"

namespace modplay {

namespace {

constexpr int kStandardInput = 0;

HANDLE ConsoleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

std::string ArrowBytes(WORD virtualKey) {
    if (virtualKey == VK_UP) return "\x1b[A";
    if (virtualKey == VK_DOWN) return "\x1b[B";
    if (virtualKey == VK_RIGHT) return "\x1b[C";
    if (virtualKey == VK_LEFT) return "\x1b[D";
    return {};
}

// The bytes a terminal sends for the key, or nothing; an arrow with Shift,
// Ctrl or Alt carries the modifier parameter, as in a terminal.
std::string KeyBytes(const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown) return {};
    std::string arrow = ArrowBytes(key.wVirtualKeyCode);
    if (!arrow.empty()) {
        const DWORD modifiers = SHIFT_PRESSED | LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED | LEFT_ALT_PRESSED |
                                RIGHT_ALT_PRESSED;
        if (key.dwControlKeyState & modifiers) arrow.insert(2, "1;2");
        return arrow;
    }
    if (key.uChar.AsciiChar == 0) return {};
    return std::string(key.wRepeatCount > 0 ? key.wRepeatCount : 1, key.uChar.AsciiChar);
}

// Virtual-terminal sequences on the output, where the console has them
// (Windows 10 and later); elsewhere the status line is plain text.
bool EnableSequences(HANDLE output) {
    DWORD mode = 0;
    if (!GetConsoleMode(output, &mode)) return false;
    return SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING | ENABLE_PROCESSED_OUTPUT) != FALSE;
}

}  // namespace

RawTerminal::RawTerminal() {
    DWORD mode = 0;
    if (!GetConsoleMode(ConsoleOf(kStandardInput), &mode)) return;
    fd_ = kStandardInput;
    settings_ = mode;
    saved_ = true;
    EnterRaw();
}

RawTerminal::~RawTerminal() { Restore(); }

bool RawTerminal::InForeground() const { return fd_ >= 0; }

void RawTerminal::EnterRaw() {
    if (!saved_ || raw_) return;
    // Processed input stays on, so Ctrl-C still arrives as a stop request.
    const DWORD raw = (settings_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
    raw_ = SetConsoleMode(ConsoleOf(fd_), raw) != FALSE;
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (raw_ && GetConsoleMode(output, &mode)) {
        outputSettings_ = mode;
        erasesLines_ = EnableSequences(output);
    }
}

// A console has no background to leave raw mode in.
void RawTerminal::FollowForeground() {}

void RawTerminal::Restore() {
    if (!raw_) return;
    SetConsoleMode(ConsoleOf(fd_), settings_);
    if (erasesLines_) SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), outputSettings_);
    raw_ = false;
}

std::string RawTerminal::ReadAvailable(int timeoutMs) const {
    if (!raw_) {
        Sleep(static_cast<DWORD>(timeoutMs));
        return {};
    }
    HANDLE input = ConsoleOf(fd_);
    if (WaitForSingleObject(input, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) return {};
    std::string bytes;
    DWORD waiting = 0;
    while (GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputA(input, &record, 1, &read) || read == 0) break;
        if (record.EventType == KEY_EVENT) bytes += KeyBytes(record.Event.KeyEvent);
    }
    return bytes;
}

// Only with a console, as on a terminal: without one the status line is
// not wanted.
void RawTerminal::Show(const std::string& text) const {
    if (!InForeground()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int RawTerminal::Columns() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 80;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? columns : 80;
}

}  // namespace modplay
