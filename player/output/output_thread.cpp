#include "output/output_thread.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "output/thread_priority.h"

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
    RaiseThisThreadPriority();
    body();
    std::lock_guard<std::mutex> hold(endLock);
    bodyEnded = true;
    endSignal.notify_all();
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
