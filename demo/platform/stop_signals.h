// SIGINT and SIGTERM ask the main window to close, as the system's close
// command does, so a run ended by a signal still stops the music and gives
// the display its mode back before the process ends with status 0.
#pragma once

namespace platform {

// Catches both signals from now until the process ends; the handler only
// notes the request, so a signal may come at any moment, even in the middle
// of start-up or shut-down. A signal the program was started with ignored
// (a background job of a script) stays ignored; one that was blocked is let
// in, and if it is already waiting, it is caught at once.
void CatchStopSignals();

// True once for the signals caught since the previous call: however many
// arrive meanwhile, they ask for one close.
bool TakeStopSignal();

}  // namespace platform
