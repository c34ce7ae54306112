// The backend on a real display through SDL: one borderless window, display
// modes through a full-screen window, the pointer, the keyboard, and timers
// whose ticks the message loop waits for between SDL's events.
#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "../backend.h"
#include "sdl_choices.h"

namespace platform {

struct PlatformWindow {
    SDL_Window* window = nullptr;
};

namespace {

// Ticks fall due on a grid of the interval from the timer's start.
struct TimerSlot {
    int32_t id = 0;
    Uint64 interval = 1;  // milliseconds
    Uint64 due = 0;       // SDL_GetTicks64() of the next tick
};

struct State {
    PlatformWindow main;
    bool fullScreen = false;  // a mode change is in force
    int32_t cursorCount = 0;
    SDL_Surface* windowSurface = nullptr;  // the one the pointer was last hidden for
    int windowSurfaceWidth = 0, windowSurfaceHeight = 0;
    bool windowSurfaceShown = false;     // all of it at least once
    SDL_Surface* frameSource = nullptr;  // SDL's view of the image last presented
    bool escapeWentDown = false;
    std::vector<TimerSlot> timers;
};

State state;

// The tick due first, or null without timers.
TimerSlot* NextTick() {
    TimerSlot* next = nullptr;
    for (TimerSlot& slot : state.timers)
        if (next == nullptr || slot.due < next->due) next = &slot;
    return next;
}

// The tick due is delivered now. Ticks that fell due meanwhile, behind a
// slow frame, count as one, which follows at once; none are made up.
void Advance(TimerSlot& slot, Uint64 now) {
    const Uint64 passed = (now - slot.due) / slot.interval;
    slot.due += std::max<Uint64>(passed, 1) * slot.interval;
}

// Sees every event as it enters the queue, so a key tapped and released
// between two polls is still noticed.
int WatchKeys(void* /*userdata*/, SDL_Event* event) {
    if (event->type == SDL_KEYDOWN && event->key.keysym.scancode == SDL_SCANCODE_ESCAPE) state.escapeWentDown = true;
    return 0;
}

void FillDevMode(const SDL_DisplayMode& mode, DEVMODEA* out) {
    *out = DEVMODEA{DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY, SDL_BITSPERPIXEL(mode.format),
                    static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                    static_cast<uint32_t>(mode.refresh_rate)};
}

bool Matches(const SDL_DisplayMode& mode, const DEVMODEA& request) {
    return (!(request.dmFields & DM_PELSWIDTH) || request.dmPelsWidth == static_cast<uint32_t>(mode.w)) &&
           (!(request.dmFields & DM_PELSHEIGHT) || request.dmPelsHeight == static_cast<uint32_t>(mode.h)) &&
           (!(request.dmFields & DM_DISPLAYFREQUENCY) ||
            request.dmDisplayFrequency == static_cast<uint32_t>(mode.refresh_rate)) &&
           (!(request.dmFields & DM_BITSPERPEL) || request.dmBitsPerPel == SDL_BITSPERPIXEL(mode.format));
}

// The image presented is the same one frame after frame; SDL keeps what it
// works out for a blit from one surface to another with the surface.
SDL_Surface* SourceSurface(const TBitmap& image) {
    SDL_Surface*& source = state.frameSource;
    if (source != nullptr && source->pixels == image.Row(0) && source->w == image.Width() &&
        source->h == image.Height())
        return source;
    SDL_FreeSurface(source);
    source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<TColor*>(image.Row(0)), image.Width(), image.Height(), 32,
                                                image.Width() * static_cast<int>(sizeof(TColor)),
                                                SDL_PIXELFORMAT_RGB888);
    return source;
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

// SDL hides the pointer by giving each window it has a blank cursor. A
// window it makes later, as it does when it re-creates the window for
// OpenGL on the first request for the window's surface, gets none, and
// SDL_ShowCursor changes nothing when the state stays the same. Setting the
// cursor again hands the current state to every window SDL has now.
namespace {
void ApplyPointerState() {
    SDL_ShowCursor(state.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    SDL_SetCursor(nullptr);
}
}  // namespace

int32_t ShowCursor(bool show) {
    state.cursorCount += show ? 1 : -1;
    ApplyPointerState();
    return state.cursorCount;
}

// Pinned, the pointer mostly stays put from one frame to the next. While it
// is over the window, which fills the screen from (0, 0), SDL follows it
// from the window's pointer events, so whether it is still in place is known
// without asking the server; a warp would cost a round trip to the server
// on every frame. A move since the last events were read is answered by the
// next frame, as one made just after this frame's pin would be.
bool SetCursorPos(int32_t x, int32_t y) {
    int atX = 0, atY = 0;
    SDL_GetMouseState(&atX, &atY);
    int windowX = -1, windowY = -1;
    if (state.main.window != nullptr) SDL_GetWindowPosition(state.main.window, &windowX, &windowY);
    if (SDL_GetMouseFocus() == state.main.window && state.main.window != nullptr && windowX + atX == x &&
        windowY + atY == y)
        return true;
    return SDL_WarpMouseGlobal(x, y) == 0;
}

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
    if (!sdl::AllowOnlyRealDisplays(error)) return false;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = sdl::NoDisplayReason();
        return false;
    }
    SDL_DisplayMode mode{};
    SDL_GetCurrentDisplayMode(0, &mode);
    state.main.window = SDL_CreateWindow("", 0, 0, std::max(mode.w, 1), std::max(mode.h, 1),
                                         SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (state.main.window == nullptr) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    sdl::ChooseFramePath(state.main.window);
    // The music starts later, from the form; its device is opened by then.
    sdl::QuietSoundSystemErrors();
    SDL_AddEventWatch(WatchKeys, nullptr);
    return true;
}

void Shutdown() {
    StopTimers();
    SDL_DelEventWatch(WatchKeys, nullptr);
    if (state.main.window != nullptr) SDL_DestroyWindow(state.main.window);
    state.main.window = nullptr;
    state.windowSurface = nullptr;
    SDL_FreeSurface(state.frameSource);
    state.frameSource = nullptr;
    state.fullScreen = false;
    SDL_Quit();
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

void Present(const TBitmap& image, const TRect& from, int32_t left, int32_t top) {
    if (image.Width() <= 0 || image.Height() <= 0) return;
    SDL_Surface* target = SDL_GetWindowSurface(state.main.window);
    if (target == nullptr) return;
    if (target != state.windowSurface || target->w != state.windowSurfaceWidth ||
        target->h != state.windowSurfaceHeight) {
        // A new surface, maybe of a new window (ApplyPointerState), holds
        // nothing yet: clear it, so all of it can be put on the screen.
        state.windowSurface = target;
        state.windowSurfaceWidth = target->w;
        state.windowSurfaceHeight = target->h;
        ApplyPointerState();
        SDL_FillRect(target, nullptr, 0);
        state.windowSurfaceShown = false;
    }
    SDL_Surface* source = SourceSurface(image);
    if (source == nullptr) return;
    SDL_Rect part{from.left, from.top, from.Width(), from.Height()};
    SDL_Rect shown{left, top, 0, 0};
    SDL_BlitSurface(source, &part, target, &shown);  // clips both, and sets `shown` to what it wrote
    if (!state.windowSurfaceShown) {
        SDL_UpdateWindowSurface(state.main.window);
        state.windowSurfaceShown = true;
    } else if (shown.w > 0 && shown.h > 0) {
        SDL_UpdateWindowSurfaceRects(state.main.window, &shown, 1);
    }
}

// The loop waits for the next tick itself rather than have SDL's timer
// thread post one: a thread fewer to wake for each frame.
void StartTimer(int32_t id, uint32_t intervalMs) {
    const Uint64 interval = std::max<uint32_t>(intervalMs, 1);
    state.timers.push_back({id, interval, SDL_GetTicks64() + interval});
}

void StopTimers() { state.timers.clear(); }

Message WaitMessage() {
    SDL_Event event;
    for (;;) {
        TimerSlot* tick = NextTick();
        const Uint64 now = SDL_GetTicks64();
        if (tick != nullptr && tick->due <= now) {
            Advance(*tick, now);
            return {MessageKind::Tick, tick->id};
        }
        if (tick == nullptr) {
            if (SDL_WaitEvent(&event) == 0) return {MessageKind::Quit, 0};
        } else if (SDL_WaitEventTimeout(&event, static_cast<int>(tick->due - now)) == 0) {
            continue;  // the tick is due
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
