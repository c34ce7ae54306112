// Ctrl-C, Ctrl-Break and the console's close end live playback through the
// normal way out, so the player is stopped and the console restored.
#include <atomic>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "stop_signals.h"

namespace modplay {

namespace {

std::atomic<bool> stopSignalled{false};

// Runs on a thread that the system starts for the event.
BOOL WINAPI NoteStop(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    stopSignalled.store(true);
    return TRUE;
}

}  // namespace

void CatchStopSignals() { SetConsoleCtrlHandler(NoteStop, TRUE); }

bool StopSignalled() { return stopSignalled.load(); }

}  // namespace modplay
