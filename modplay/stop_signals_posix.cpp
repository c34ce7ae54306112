/*
 * Handlers here only set sig_atomic_t flags that the playing loop polls, and Take reads and clears
 * one. SuspendSelf and EndBySignal put back a signal's default action and raise it on the process
 * itself.
 */
#include "stop_signals.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace modplay {

namespace {

volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t suspendRequested = 0;
volatile std::sig_atomic_t continued = 0;

void NoteStop(int signal) { stopSignal = signal; }
void NoteSuspend(int) { suspendRequested = 1; }
void NoteContinue(int) { continued = 1; }

void Catch(int signal, void (*handler)(int)) {
    struct sigaction action {};
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    // An ignored signal, as SIGHUP under nohup, keeps SIG_IGN.
    if (previous.sa_handler == SIG_IGN) return;
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
}

// A flag, not a count: several signals before one Take report once.
bool Take(volatile std::sig_atomic_t& flag) {
    if (flag == 0) return false;
    flag = 0;
    return true;
}

void Unblock(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void CatchSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) Catch(signal, NoteStop);
    Catch(SIGTSTP, NoteSuspend);
    Catch(SIGCONT, NoteContinue);
}

int StopSignal() { return stopSignal; }

bool TakeSuspendRequest() { return Take(suspendRequested); }

bool TakeContinued() { return Take(continued); }

void SuspendSelf() {
    std::signal(SIGTSTP, SIG_DFL);
    // Unblocked in case the mask holds SIGTSTP, or the kill would not stop the process.
    Unblock(SIGTSTP);
    kill(getpid(), SIGTSTP);
    // Here again once continued.
    Catch(SIGTSTP, NoteSuspend);
}

void EndBySignal(int signal) {
    // Its default action would dump core as if the program had crashed.
    if (signal == SIGQUIT) _exit(128 + signal);
    // The default action and an unblocked mask let the kill end the process with this signal's
    // status.
    std::signal(signal, SIG_DFL);
    Unblock(signal);
    kill(getpid(), signal);
    // Only if the signal could not end the process.
    _exit(128 + signal);
}

}  // namespace modplay
