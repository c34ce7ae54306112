#include "output/output_thread.h"

#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace modplayer {

namespace {

// A program may end while the music plays: its thread then ends with the
// process instead of aborting it, as a still-joinable std::thread would.
struct OutputThreadHolder {
    std::thread thread;
    ~OutputThreadHolder() {
        if (thread.joinable()) thread.detach();
    }
};

OutputThreadHolder holder;
std::thread& outputThread = holder.thread;
std::mutex endLock;
std::condition_variable endSignal;
bool bodyEnded = false;

void RunBody(void (*body)()) {
    body();
    std::lock_guard<std::mutex> hold(endLock);
    bodyEnded = true;
    endSignal.notify_all();
}

// Real-time scheduling keeps the ring ahead of the device under load; where
// the system refuses it (no privilege), the thread runs at normal priority.
void RaisePriority(std::thread& thread) {
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &param);
}

}  // namespace

bool StartOutputThread(void (*body)()) {
    {
        std::lock_guard<std::mutex> hold(endLock);
        bodyEnded = false;
    }
    try {
        outputThread = std::thread(RunBody, body);
    } catch (const std::system_error&) {
        return false;
    }
    RaisePriority(outputThread);
    return true;
}

bool OutputThreadExists() { return outputThread.joinable(); }

bool JoinOutputThread(std::chrono::milliseconds bound) {
    if (!outputThread.joinable()) return true;
    std::unique_lock<std::mutex> hold(endLock);
    bool ended = endSignal.wait_for(hold, bound, [] { return bodyEnded; });
    hold.unlock();
    if (ended) outputThread.join();
    return ended;
}

}  // namespace modplayer
