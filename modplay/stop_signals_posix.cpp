#include "stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace modplay {

namespace {

volatile std::sig_atomic_t stopSignalled = 0;

void NoteStop(int) { stopSignalled = 1; }

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool StopSignalled() { return stopSignalled != 0; }

}  // namespace modplay
