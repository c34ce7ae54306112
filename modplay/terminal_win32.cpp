// The Windows console during live playback: key presses read as console
// input events and handed on as the bytes a terminal would send (the arrows
// as their escape sequences), and the console's modes given back at the end.
#include <io.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "terminal.h"

namespace modplay {

namespace {

HANDLE ConsoleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The bytes a terminal sends for the key, or nothing.
std::string KeyBytes(const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown) return {};
    if (key.wVirtualKeyCode == VK_LEFT) return "\x1b[D";
    if (key.wVirtualKeyCode == VK_RIGHT) return "\x1b[C";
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

RawTerminal::RawTerminal(int fd) : fd_(fd) {
    HANDLE input = ConsoleOf(fd_);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return;
    savedMode_ = mode;
    // Processed input stays on, so Ctrl-C still arrives as a stop request.
    const DWORD raw = (mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
    active_ = SetConsoleMode(input, raw) != FALSE;
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (active_ && GetConsoleMode(output, &mode)) {
        savedOutputMode_ = mode;
        erasesLines_ = EnableSequences(output);
    }
}

RawTerminal::~RawTerminal() {
    if (!active_) return;
    SetConsoleMode(ConsoleOf(fd_), savedMode_);
    if (erasesLines_) SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), savedOutputMode_);
}

std::string RawTerminal::ReadAvailable(int timeoutMs) const {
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

int TerminalColumns(int fd) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(ConsoleOf(fd), &info)) return 80;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? columns : 80;
}

}  // namespace modplay
