/*
 * Simulates the system and display calls in memory for tests. One global State holds the stored
 * and current screen modes, the cursor, the window, the presented pixels, the started timers and a
 * call log. Scripted key taps, close requests and signals wait in that State for a chosen tick or
 * log entry. The headless.h controls fill the script and read the records, while the Win32-style
 * calls and the backend functions read and change the same State. WaitMessage moves time forward
 * one tick per call, so a run unfolds the same way each time. Reset replaces the whole State at
 * once.
 */
#include <algorithm>
#include <csignal>
#include <map>
#include <utility>

#include "../backend.h"
#include "headless.h"

namespace platform {

// Empty: the address of its single instance is the window handle that MainWindow and
// GetForegroundWindow return.
struct PlatformWindow {};

namespace headless {
namespace {

struct State {
    // `stored` is what a restore brings back and what EnumDisplaySettingsA lists as mode 0;
    // `current` is what ScreenWidth and ScreenHeight report.
    DisplayMode stored{800, 600, 60};
    DisplayMode current{800, 600, 60};
    std::vector<DisplayMode> offered;
    bool noDisplay = false;
    bool initialized = false;
    // INT32_MAX means no limit until LimitTicks sets one.
    int32_t tickLimit = INT32_MAX;
    int32_t ticksDelivered = 0;
    // A multimap, so several keys can be tapped before the same tick.
    std::multimap<int32_t, int32_t> keyTaps;             // tick -> key
    std::vector<int32_t> closeRequests;                  // ticks
    std::multimap<int32_t, int> signalsBeforeTicks;      // tick -> signal
    std::multimap<std::string, int> signalsDuringCalls;  // log entry -> signal
    // Pressed but not yet read; each GetAsyncKeyState hit consumes one entry.
    std::vector<int32_t> latchedKeys;
    bool inFront = true;
    CursorState cursor{0, 0, 0};
    WindowState window{};
    std::vector<TColor> presented;
    int32_t presentCount = 0;
    std::vector<int32_t> timers;
    std::vector<std::string> calls;
};

State state;
PlatformWindow window;

// A field the request leaves out of dmFields matches anything. For example, a request with only
// DM_PELSWIDTH set to 800 matches an offered 800x600@75.
bool Offered(const DEVMODEA& request) {
    return std::any_of(state.offered.begin(), state.offered.end(), [&](const DisplayMode& mode) {
        return (!(request.dmFields & DM_PELSWIDTH) || request.dmPelsWidth == static_cast<uint32_t>(mode.width)) &&
               (!(request.dmFields & DM_PELSHEIGHT) || request.dmPelsHeight == static_cast<uint32_t>(mode.height)) &&
               (!(request.dmFields & DM_DISPLAYFREQUENCY) || request.dmDisplayFrequency == mode.refreshRate);
    });
}

// Erasing the taps once they are latched means each scripted tap is latched only once.
void LatchKeysDueAt(int32_t tick) {
    auto [first, last] = state.keyTaps.equal_range(tick);
    for (auto it = first; it != last; ++it) state.latchedKeys.push_back(it->second);
    state.keyTaps.erase(first, last);
}

// Taken out of the script before raising: a handler may script more.
template <class Moment>
void RaiseSignalsDue(std::multimap<Moment, int>& script, const Moment& now) {
    // Signals due at the same moment are raised in the order they were scripted.
    auto [first, last] = script.equal_range(now);
    std::vector<int> due;
    for (auto it = first; it != last; ++it) due.push_back(it->second);
    script.erase(first, last);
    for (int signal : due) std::raise(signal);
}

}  // namespace

void Reset(DisplayMode screen) {
    // Clears the script, the records and the log together. The given mode becomes both the stored
    // and the current one.
    state = State{};
    state.stored = screen;
    state.current = screen;
}

void OfferMode(DisplayMode mode) { state.offered.push_back(mode); }
void SimulateNoDisplay() { state.noDisplay = true; }
void LimitTicks(int32_t ticks) { state.tickLimit = ticks; }
int32_t TicksDelivered() { return state.ticksDelivered; }
void TapKeyBeforeTick(int32_t virtualKey, int32_t tick) { state.keyTaps.emplace(tick, virtualKey); }
void TapKey(int32_t virtualKey) { state.latchedKeys.push_back(virtualKey); }
void RequestCloseBeforeTick(int32_t tick) { state.closeRequests.push_back(tick); }
void RaiseSignalBeforeTick(int signal, int32_t tick) { state.signalsBeforeTicks.emplace(tick, signal); }
void RaiseSignalDuring(int signal, std::string call) { state.signalsDuringCalls.emplace(std::move(call), signal); }
void SetOurWindowInFront(bool inFront) { state.inFront = inFront; }
CursorState Cursor() { return state.cursor; }
WindowState Window() { return state.window; }
const std::vector<TColor>& PresentedPixels() { return state.presented; }
int32_t PresentCount() { return state.presentCount; }
const std::vector<std::string>& Calls() { return state.calls; }
void Log(std::string entry) {
    state.calls.push_back(entry);
    // The check runs after the entry is appended, so a handler already sees it in Calls().
    RaiseSignalsDue(state.signalsDuringCalls, state.calls.back());
}

}  // namespace headless

using headless::LatchKeysDueAt;
using headless::Offered;
using headless::RaiseSignalsDue;
using headless::state;

bool EnumDisplaySettingsA(const char* deviceName, uint32_t modeNum, DEVMODEA* mode) {
    if (deviceName != nullptr || mode == nullptr) return false;
    headless::DisplayMode found = state.current;
    // Mode 0 is the stored mode and 1..n are the offered ones in order. With two offered modes, 0
    // to 2 succeed and 3 returns false.
    if (modeNum != ENUM_CURRENT_SETTINGS) {
        if (modeNum >= state.offered.size() + 1) return false;
        found = modeNum == 0 ? state.stored : state.offered[modeNum - 1];
    }
    *mode = DEVMODEA{DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY, 32,
                     static_cast<uint32_t>(found.width), static_cast<uint32_t>(found.height), found.refreshRate};
    return true;
}

int32_t ChangeDisplaySettingsA(DEVMODEA* mode, uint32_t flags) {
    // A null mode restores the stored mode and always succeeds.
    if (mode == nullptr) {
        headless::Log("ChangeDisplaySettingsA restore");
        state.current = state.stored;
        return DISP_CHANGE_SUCCESSFUL;
    }
    headless::Log("ChangeDisplaySettingsA " + std::to_string(mode->dmPelsWidth) + "x" +
                  std::to_string(mode->dmPelsHeight) + "@" + std::to_string(mode->dmDisplayFrequency) + " fields " +
                  std::to_string(mode->dmFields) + " flags " + std::to_string(flags));
    // The request is logged even when it is rejected. A rejected request leaves the current mode
    // unchanged.
    if (!Offered(*mode)) return DISP_CHANGE_BADMODE;
    if (mode->dmFields & DM_PELSWIDTH) state.current.width = static_cast<int32_t>(mode->dmPelsWidth);
    if (mode->dmFields & DM_PELSHEIGHT) state.current.height = static_cast<int32_t>(mode->dmPelsHeight);
    if (mode->dmFields & DM_DISPLAYFREQUENCY) state.current.refreshRate = mode->dmDisplayFrequency;
    return DISP_CHANGE_SUCCESSFUL;
}

int32_t ShowCursor(bool show) {
    // The count can go negative. Starting from 0, ShowCursor(false) returns -1.
    state.cursor.showCount += show ? 1 : -1;
    headless::Log("ShowCursor " + std::to_string(show ? 1 : 0));
    return state.cursor.showCount;
}

bool SetCursorPos(int32_t x, int32_t y) {
    state.cursor.x = x;
    state.cursor.y = y;
    return true;
}

int16_t GetAsyncKeyState(int32_t virtualKey) {
    auto& latched = state.latchedKeys;
    // Only the first matching latch is removed, so a key tapped once reads 1 and then 0.
    const auto it = std::find(latched.begin(), latched.end(), virtualKey);
    if (it == latched.end()) return 0;
    latched.erase(it);
    return 1;
}

HWND GetForegroundWindow() { return state.inFront ? &headless::window : nullptr; }

namespace backend {

bool Initialize(std::string& error) {
    if (state.noDisplay) {
        error = "no display";
        return false;
    }
    state.initialized = true;
    return true;
}

void Shutdown() { state.initialized = false; }

int32_t ScreenWidth() { return state.current.width; }
int32_t ScreenHeight() { return state.current.height; }
HWND MainWindow() { return &headless::window; }

void ShowWindow(const WindowSetup& setup) {
    auto& w = state.window;
    w.shown = true;
    w.left = setup.left;
    w.top = setup.top;
    w.width = setup.width;
    w.height = setup.height;
    w.caption = setup.caption;
    w.borderless = setup.borderless;
}

void SetWindowIcon(const TBitmap& icon) {
    state.window.iconWidth = icon.Width();
    state.window.iconHeight = icon.Height();
}

// Only what is presented is taken, as a real window shows only that; a
// window of another size starts anew, black.
void Present(const TBitmap& image, const TRect& from, int32_t left, int32_t top) {
    // Negative window sizes count as 0.
    const int32_t width = std::max(state.window.width, 0), height = std::max(state.window.height, 0);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // A change of window size discards the old picture and starts from black.
    if (state.presented.size() != pixels) state.presented.assign(pixels, clBlack);
    for (int32_t y = std::max(from.top, 0); y < std::min(from.bottom, image.Height()); ++y)
        for (int32_t x = std::max(from.left, 0); x < std::min(from.right, image.Width()); ++x) {
            // Source pixels are shifted by (left - from.left). With from.left 10 and left 50,
            // source x 12 lands at window x 52.
            const int32_t wx = x - from.left + left, wy = y - from.top + top;
            if (wx >= 0 && wx < width && wy >= 0 && wy < height)
                state.presented[static_cast<std::size_t>(wy) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(wx)] = image.Pixel(x, y);
        }
    ++state.presentCount;
}

void StartTimer(int32_t id, uint32_t /*intervalMs*/) { state.timers.push_back(id); }
void StopTimers() { state.timers.clear(); }

// Time stands still between messages: each call raises the signals scripted
// before the next tick, then delivers the next scripted close request or
// the next tick of the first timer, until the tick limit.
Message WaitMessage() {
    const int32_t next = state.ticksDelivered + 1;
    RaiseSignalsDue(state.signalsBeforeTicks, next);
    // A close request does not use up the tick. The next call computes the same `next` and
    // delivers that tick.
    const auto close = std::find(state.closeRequests.begin(), state.closeRequests.end(), next);
    if (close != state.closeRequests.end()) {
        state.closeRequests.erase(close);
        return {MessageKind::CloseRequest, 0};
    }
    // Quit comes when no timer was started or the limit is reached. Close requests are checked
    // before this.
    if (state.timers.empty() || state.ticksDelivered >= state.tickLimit) return {MessageKind::Quit, 0};
    LatchKeysDueAt(next);
    state.ticksDelivered = next;
    // Every tick carries the id of the first started timer.
    return {MessageKind::Tick, state.timers.front()};
}

}  // namespace backend
}  // namespace platform
