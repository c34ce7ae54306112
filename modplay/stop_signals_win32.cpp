// Ctrl-C, Ctrl-Break and the console's close end live playback through the
// normal way out, so the player is stopped and the console restored; each
// counts as the C signal it stands for (SIGINT, SIGBREAK, SIGTERM). A console
// program has no Ctrl-Z to stop it, so suspending never happens here.
#include <atomic>
#include <csignal>
#include <cstdio>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "stop_signals.h"

namespace modplay {

namespace {

std::atomic<int> stopSignal{0};

int SignalOf(DWORD event) {
    if (event == CTRL_C_EVENT) return SIGINT;
    if (event == CTRL_BREAK_EVENT) return SIGBREAK;
    if (event == CTRL_CLOSE_EVENT) return SIGTERM;
    return 0;
}

// Runs on a thread that the system starts for the event.
BOOL WINAPI NoteStop(DWORD event) {
    const int signal = SignalOf(event);
    if (signal == 0) return FALSE;
    stopSignal.store(signal);
    return TRUE;
}

}  // namespace

void CatchSignals() { SetConsoleCtrlHandler(NoteStop, TRUE); }

int StopSignal() { return stopSignal.load(); }

bool TakeSuspendRequest() { return false; }

bool TakeContinued() { return false; }

void SuspendSelf() {}

void EndBySignal(int signal) {
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(128 + signal));
}

}  // namespace modplay
