// The player's output thread: started at the highest priority the system
// grants, stopped by request and a bounded wait.
#pragma once

#include <chrono>

namespace modplayer {

// Starts `body` on the output thread. False when no thread could be made.
bool StartOutputThread(void (*body)());
bool OutputThreadExists();
// Waits until the output thread has ended, at most `bound`, and forgets it.
// Returns false when it did not end in time: it is then still running, still
// counts as existing, and whatever it uses must not be released or reused.
bool JoinOutputThread(std::chrono::milliseconds bound);

}  // namespace modplayer
