/*
 * Runs a body on a std::thread and lets another thread wait for it with a time bound. RunBody sets
 * bodyEnded under endLock once the body returns, and JoinOutputThread waits on that flag before it
 * joins.
 */
#include "output/output_thread.h"

#include <system_error>

#include "system/system.h"

namespace modplayer {

namespace {

void RunBody(OutputThread& output, void (*body)(void*), void* argument) {
    RaiseThisThreadPriority();
    body(argument);
    std::lock_guard<std::mutex> hold(output.endLock);
    output.bodyEnded = true;
    output.endSignal.notify_all();
}

}  // namespace

OutputThread::~OutputThread() {
    if (thread.joinable()) thread.detach();
}

bool StartOutputThread(OutputThread& output, void (*body)(void*), void* argument) {
    {
        std::lock_guard<std::mutex> hold(output.endLock);
        // Cleared before the thread starts, so a flag left over from an earlier run cannot end the
        // next wait at once.
        output.bodyEnded = false;
    }
    try {
        output.thread = std::thread(RunBody, std::ref(output), body, argument);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool OutputThreadExists(const OutputThread& output) { return output.thread.joinable(); }

bool JoinOutputThread(OutputThread& output, std::chrono::milliseconds bound) {
    if (!output.thread.joinable()) return true;
    std::unique_lock<std::mutex> hold(output.endLock);
    const bool ended = output.endSignal.wait_for(hold, bound, [&output] { return output.bodyEnded; });
    hold.unlock();
    if (ended) output.thread.join();
    return ended;
}

}  // namespace modplayer
