// The backend on a real display through SDL: one borderless window, display
// modes through a full-screen window, the pointer, the keyboard and timers
// whose ticks come through SDL's event queue.
#include <SDL2/SDL.h>

#include <atomic>
#include <memory>
#include <vector>

#include "../backend.h"

namespace platform {

struct PlatformWindow {
    SDL_Window* window = nullptr;
};

namespace {

struct TimerSlot {
    int32_t id = 0;
    SDL_TimerID timer = 0;
    std::atomic<bool> tickWaiting{false};
};

struct State {
    PlatformWindow main;
    Uint32 tickEvent = 0;
    bool fullScreen = false;  // a mode change is in force
    int32_t cursorCount = 0;
    bool escapeWentDown = false;
    std::vector<std::unique_ptr<TimerSlot>> timers;
};

State state;

// Runs on SDL's timer thread. A tick already waiting in the queue absorbs
// this one, so ticks never pile up behind a slow frame.
Uint32 OnTimer(Uint32 interval, void* param) {
    auto* slot = static_cast<TimerSlot*>(param);
    if (!slot->tickWaiting.exchange(true)) {
        SDL_Event event{};
        event.type = state.tickEvent;
        event.user.code = slot->id;
        event.user.data1 = slot;
        if (SDL_PushEvent(&event) != 1) slot->tickWaiting = false;
    }
    return interval;
}

// Sees every event as it enters the queue, so a key tapped and released
// between two polls is still noticed.
int WatchKeys(void* /*userdata*/, SDL_Event* event) {
    if (event->type == SDL_KEYDOWN && event->key.keysym.scancode == SDL_SCANCODE_ESCAPE) state.escapeWentDown = true;
    return 0;
}

void FillDevMode(const SDL_DisplayMode& mode, DEVMODEA* out) {
    *out = DEVMODEA{DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY,
                    SDL_BITSPERPIXEL(mode.format), static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                    static_cast<uint32_t>(mode.refresh_rate)};
}

bool Matches(const SDL_DisplayMode& mode, const DEVMODEA& request) {
    return (!(request.dmFields & DM_PELSWIDTH) || request.dmPelsWidth == static_cast<uint32_t>(mode.w)) &&
           (!(request.dmFields & DM_PELSHEIGHT) || request.dmPelsHeight == static_cast<uint32_t>(mode.h)) &&
           (!(request.dmFields & DM_DISPLAYFREQUENCY) ||
            request.dmDisplayFrequency == static_cast<uint32_t>(mode.refresh_rate)) &&
           (!(request.dmFields & DM_BITSPERPEL) || request.dmBitsPerPel == SDL_BITSPERPIXEL(mode.format));
}

bool FindMode(const DEVMODEA& request, SDL_DisplayMode& found) {
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
        if (SDL_GetDisplayMode(0, i, &found) == 0 && Matches(found, request)) return true;
    return false;
}

}  // namespace

bool EnumDisplaySettingsA(const char* deviceName, uint32_t modeNum, DEVMODEA* mode) {
    if (deviceName != nullptr || mode == nullptr) return false;
    SDL_DisplayMode found{};
    const int result = modeNum == ENUM_CURRENT_SETTINGS ? SDL_GetCurrentDisplayMode(0, &found)
                                                         : SDL_GetDisplayMode(0, static_cast<int>(modeNum), &found);
    if (result != 0) return false;
    FillDevMode(found, mode);
    return true;
}

// A mode is changed by making the window full screen in that mode; leaving
// full screen returns the display to the desktop's stored mode. Only modes
// the display lists can be had: elsewhere (a virtual X server, say) the
// request fails and the screen keeps its size.
int32_t ChangeDisplaySettingsA(DEVMODEA* mode, uint32_t /*flags*/) {
    SDL_Window* window = state.main.window;
    if (window == nullptr) return DISP_CHANGE_FAILED;
    if (mode == nullptr) {
        if (state.fullScreen && SDL_SetWindowFullscreen(window, 0) != 0) return DISP_CHANGE_FAILED;
        state.fullScreen = false;
        SDL_PumpEvents();
        return DISP_CHANGE_SUCCESSFUL;
    }
    SDL_DisplayMode wanted{};
    if (!FindMode(*mode, wanted)) return DISP_CHANGE_BADMODE;
    if (SDL_SetWindowDisplayMode(window, &wanted) != 0) return DISP_CHANGE_FAILED;
    SDL_ShowWindow(window);
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) return DISP_CHANGE_FAILED;
    state.fullScreen = true;
    SDL_PumpEvents();
    return DISP_CHANGE_SUCCESSFUL;
}

int32_t ShowCursor(bool show) {
    state.cursorCount += show ? 1 : -1;
    SDL_ShowCursor(state.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return state.cursorCount;
}

bool SetCursorPos(int32_t x, int32_t y) { return SDL_WarpMouseGlobal(x, y) == 0; }

int16_t GetAsyncKeyState(int32_t virtualKey) {
    if (virtualKey != VK_ESCAPE) return 0;
    SDL_PumpEvents();
    const bool downNow = SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_ESCAPE] != 0;
    const bool wentDown = state.escapeWentDown;
    state.escapeWentDown = false;
    return static_cast<int16_t>((downNow ? 0x8000 : 0) | (wentDown ? 1 : 0));
}

HWND GetForegroundWindow() {
    return state.main.window != nullptr && SDL_GetKeyboardFocus() == state.main.window ? &state.main : nullptr;
}

namespace backend {

bool Initialize(std::string& error) {
    SDL_SetMainReady();
    // A full-screen mode must survive the window losing the keyboard.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SIGINT and SIGTERM are the application's, caught from before SDL starts
    // until the process ends; SDL's handlers would cover only its own lifetime.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        error = std::string("cannot open the display: ") + SDL_GetError();
        return false;
    }
    state.tickEvent = SDL_RegisterEvents(1);
    SDL_DisplayMode mode{};
    SDL_GetCurrentDisplayMode(0, &mode);
    state.main.window = SDL_CreateWindow("", 0, 0, std::max(mode.w, 1), std::max(mode.h, 1),
                                         SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (state.main.window == nullptr || state.tickEvent == static_cast<Uint32>(-1)) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    SDL_AddEventWatch(WatchKeys, nullptr);
    return true;
}

void Shutdown() {
    StopTimers();
    SDL_DelEventWatch(WatchKeys, nullptr);
    if (state.main.window != nullptr) SDL_DestroyWindow(state.main.window);
    state.main.window = nullptr;
    state.fullScreen = false;
    SDL_Quit();
    state.timers.clear();
}

int32_t ScreenWidth() {
    SDL_DisplayMode mode{};
    return SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.w : 0;
}

int32_t ScreenHeight() {
    SDL_DisplayMode mode{};
    return SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.h : 0;
}

HWND MainWindow() { return &state.main; }

void ShowWindow(const WindowSetup& setup) {
    SDL_Window* window = state.main.window;
    SDL_SetWindowTitle(window, setup.caption.c_str());
    SDL_SetWindowBordered(window, setup.borderless ? SDL_FALSE : SDL_TRUE);
    if (!state.fullScreen) {
        SDL_SetWindowPosition(window, setup.left, setup.top);
        SDL_SetWindowSize(window, std::max(setup.width, 1), std::max(setup.height, 1));
    }
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    // Without a window manager nobody else hands the keyboard to a new window.
    SDL_SetWindowInputFocus(window);
    SDL_PumpEvents();
}

void SetWindowIcon(const TBitmap& icon) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<TColor*>(icon.Row(0)), icon.Width(), icon.Height(), 32,
        icon.Width() * static_cast<int>(sizeof(TColor)), SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(state.main.window, surface);
    SDL_FreeSurface(surface);
}

void Present(const TBitmap& image) {
    if (image.Width() <= 0 || image.Height() <= 0) return;
    SDL_Surface* target = SDL_GetWindowSurface(state.main.window);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<TColor*>(image.Row(0)), image.Width(), image.Height(), 32,
        image.Width() * static_cast<int>(sizeof(TColor)), SDL_PIXELFORMAT_RGB888);
    if (target != nullptr && source != nullptr) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(state.main.window);
    }
    SDL_FreeSurface(source);
}

void StartTimer(int32_t id, uint32_t intervalMs) {
    auto slot = std::make_unique<TimerSlot>();
    slot->id = id;
    slot->timer = SDL_AddTimer(std::max<uint32_t>(intervalMs, 1), OnTimer, slot.get());
    if (slot->timer != 0) state.timers.push_back(std::move(slot));
}

// The slots stay allocated until SDL_Quit has ended the timer thread: a
// callback may be running while its timer is removed.
void StopTimers() {
    for (auto& slot : state.timers)
        if (slot->timer != 0) SDL_RemoveTimer(slot->timer);
    for (auto& slot : state.timers) slot->timer = 0;
    if (state.tickEvent != 0) SDL_FlushEvent(state.tickEvent);
}

Message WaitMessage() {
    SDL_Event event;
    for (;;) {
        if (SDL_WaitEvent(&event) == 0) return {MessageKind::Quit, 0};
        if (event.type == state.tickEvent) {
            auto* slot = static_cast<TimerSlot*>(event.user.data1);
            slot->tickWaiting = false;
            if (slot->timer == 0) continue;
            return {MessageKind::Tick, event.user.code};
        }
        if (event.type == SDL_QUIT) return {MessageKind::CloseRequest, 0};
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return {MessageKind::CloseRequest, 0};
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                return {MessageKind::Repaint, 0};
        }
    }
}

}  // namespace backend
}  // namespace platform
