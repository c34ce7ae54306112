// SIGINT, SIGTERM and SIGHUP end live playback through the normal way out,
// so the player is stopped and the terminal restored.
#pragma once

namespace modplay {

// Installs the handlers; a signal then interrupts waits instead of
// restarting them.
void CatchStopSignals();
bool StopSignalled();

}  // namespace modplay
