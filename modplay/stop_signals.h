// The signals live playback answers. SIGINT, SIGTERM, SIGHUP and SIGQUIT
// end it through the normal way out, so the player is stopped and the
// terminal restored before the process ends of that signal after all.
// SIGTSTP (Ctrl-Z) and SIGCONT are noted for the playing loop, which gives
// the terminal back before it stops and takes it again when continued.
#pragma once

namespace modplay {

// Installs the handlers (a signal that was ignored when the program started
// stays ignored); a signal then interrupts waits instead of restarting them.
void CatchSignals();

// The stop signal that arrived, or 0.
int StopSignal();

// True once for each Ctrl-Z, and once for each continue.
bool TakeSuspendRequest();
bool TakeContinued();

// Stops the process as Ctrl-Z would have, until it is continued.
void SuspendSelf();

// Ends the process of `signal` with its default action, so the shell sees
// it (status 128 + the signal number) and a shell loop stops too.
[[noreturn]] void EndBySignal(int signal);

}  // namespace modplay
