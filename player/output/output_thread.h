// A player's output thread: started at the highest priority the system
// grants, stopped by request and a bounded wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace modplayer {

struct OutputThread {
    std::thread thread;
    std::mutex endLock;
    std::condition_variable endSignal;
    bool bodyEnded = false;

    OutputThread() = default;
    // A program may end while the music plays: its thread then ends with the
    // process instead of aborting it, as a still-joinable std::thread would.
    ~OutputThread();
    OutputThread(const OutputThread&) = delete;
    OutputThread& operator=(const OutputThread&) = delete;
};

// Starts `body(argument)` on the thread. False when no thread could be made.
bool StartOutputThread(OutputThread& output, void (*body)(void*), void* argument);
bool OutputThreadExists(const OutputThread& output);
// Waits until the thread has ended, at most `bound`, and forgets it.
// Returns false when it did not end in time: it is then still running, still
// counts as existing, and whatever it uses must not be released or reused.
bool JoinOutputThread(OutputThread& output, std::chrono::milliseconds bound);

}  // namespace modplayer
