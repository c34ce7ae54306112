// Controls and records of the headless backend: a screen of fixed size held
// in memory, scripted key presses, close requests and foreground changes,
// and a log of the calls that reach the system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../graphics.h"
#include "../system.h"

namespace platform::headless {

struct DisplayMode {
    int32_t width, height;
    uint32_t refreshRate;
};

// Back to a fresh machine: this screen mode in force and stored, no other
// mode to switch to, the pointer shown, our window in front, nothing
// scripted, an empty log and no tick limit.
void Reset(DisplayMode screen);
// A mode ChangeDisplaySettingsA can switch to.
void OfferMode(DisplayMode mode);
// Initialize() fails as it does without a display.
void SimulateNoDisplay();

// Run() ends (as if terminated) once this many ticks have been delivered.
void LimitTicks(int32_t ticks);
int32_t TicksDelivered();
// Escape and other keys: tapped just before tick `tick` (counted from 1) is
// delivered, or now.
void TapKeyBeforeTick(int32_t virtualKey, int32_t tick);
void TapKey(int32_t virtualKey);
// The system's close command, before tick `tick` is delivered.
void RequestCloseBeforeTick(int32_t tick);
// A real signal to this process, raised just before tick `tick` is
// delivered, or in the middle of a logged call: right after `call` enters
// the log (the music calls log themselves too).
void RaiseSignalBeforeTick(int signal, int32_t tick);
void RaiseSignalDuring(int signal, std::string call);
void SetOurWindowInFront(bool inFront);

struct CursorState {
    int32_t showCount;
    int32_t x, y;
};
CursorState Cursor();

struct WindowState {
    bool shown;
    int32_t left, top, width, height;
    std::string caption;
    bool borderless;
    int32_t iconWidth, iconHeight;  // 0 without an icon
};
WindowState Window();
// The last image painted into the window; empty before the first paint.
const std::vector<TColor>& PresentedPixels();
int32_t PresentCount();

// "ChangeDisplaySettingsA 800x600@60 flags 4", "ChangeDisplaySettingsA restore",
// "ShowCursor 0" and whatever tests add with Log().
const std::vector<std::string>& Calls();
void Log(std::string entry);

}  // namespace platform::headless
