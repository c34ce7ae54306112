// Ctrl-C, Ctrl-Break and the console's close ask the main window to close,
// as the system's close command does, so the music stops and the display
// mode comes back before the process ends with status 0.
#include <atomic>

#include "../stop_signals.h"
#include "windows_api.h"

namespace platform {

namespace {

std::atomic<bool> stopRequested{false};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI NoteStopRequest(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    stopRequested.store(true);
    return TRUE;
}

}  // namespace

void CatchStopSignals() {
    stopRequested.store(false);
    SetConsoleCtrlHandler(NoteStopRequest, TRUE);
}

bool TakeStopSignal() { return stopRequested.exchange(false); }

}  // namespace platform
