// The output thread's priority: the highest the system grants, so that the
// ring stays ahead of the device under load.
#pragma once

namespace modplayer {

// Raises the calling thread. Where the system refuses (no privilege), the
// thread goes on at normal priority.
void RaiseThisThreadPriority();

}  // namespace modplayer
