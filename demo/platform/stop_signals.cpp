#include "stop_signals.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace platform {

namespace {

// Set from a signal handler: it must be a lock-free atomic.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void NoteStopRequest(int /*signal*/) { stopRequested.store(true); }

constexpr std::initializer_list<int> kStopSignals = {SIGINT, SIGTERM};

bool IgnoredOnEntry(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void CatchStopSignals() {
    stopRequested.store(false);
    sigset_t letIn;
    sigemptyset(&letIn);
    for (int signal : kStopSignals) {
        if (IgnoredOnEntry(signal)) continue;
        struct sigaction action {};
        action.sa_handler = NoteStopRequest;
        sigemptyset(&action.sa_mask);
        // Waits elsewhere (the player's thread, the display connection) go on
        // undisturbed; the message loop looks at the request on its own.
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
        sigaddset(&letIn, signal);
    }
    // Threads started later inherit this mask.
    pthread_sigmask(SIG_UNBLOCK, &letIn, nullptr);
}

bool TakeStopSignal() { return stopRequested.exchange(false); }

}  // namespace platform
