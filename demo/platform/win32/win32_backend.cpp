// The backend on Win32: one borderless pop-up window, frames handed to it
// with SetDIBitsToDevice, and the timers and close requests of its message
// queue.
#include <algorithm>

#include "../backend.h"
#include "win32_window.h"

namespace platform {

struct PlatformWindow {
    ::HWND handle = nullptr;
};

namespace {

constexpr const char* kWindowClass = "Form1Window";
constexpr const char* kIconResource = "MAINICON";
// Timer identifiers of the system start at 1; the platform's at 0.
constexpr UINT_PTR kFirstTimerId = 1;

struct State {
    PlatformWindow main;
    HINSTANCE instance = nullptr;
    bool classRegistered = false;
    int32_t timerCount = 0;
    // What the window procedure saw, for WaitMessage to hand out.
    bool closeRequested = false;
    bool repaintRequested = false;
    bool keyWentDown[256] = {};
};

State state;

LRESULT CALLBACK WindowProcedure(::HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // The form decides; DefWindowProc would destroy the window at once.
            state.closeRequested = true;
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            state.repaintRequested = true;
            return 0;
        }
        case WM_ERASEBKGND: return 1;  // every paint covers the whole client area
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool RegisterWindowClass() {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = state.instance;
    windowClass.hIcon = LoadIconA(state.instance, kIconResource);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kWindowClass;
    state.classRegistered = RegisterClassExA(&windowClass) != 0;
    return state.classRegistered;
}

}  // namespace

namespace win32 {
::HWND MainWindowHandle() { return state.main.handle; }

bool TakeKeyWentDown(int32_t virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return false;
    const bool wentDown = state.keyWentDown[virtualKey];
    state.keyWentDown[virtualKey] = false;
    return wentDown;
}
}  // namespace win32

namespace backend {

bool Initialize(std::string& error) {
    state = State{};
    state.instance = GetModuleHandleA(nullptr);
    if (!RegisterWindowClass()) {
        error = "cannot register the window class";
        return false;
    }
    state.main.handle = CreateWindowExA(0, kWindowClass, "", WS_POPUP, 0, 0, std::max(ScreenWidth(), 1),
                                        std::max(ScreenHeight(), 1), nullptr, nullptr, state.instance, nullptr);
    if (state.main.handle == nullptr) {
        error = "cannot create the window";
        Shutdown();
        return false;
    }
    return true;
}

void Shutdown() {
    StopTimers();
    if (state.main.handle != nullptr) DestroyWindow(state.main.handle);
    state.main.handle = nullptr;
    if (state.classRegistered) UnregisterClassA(kWindowClass, state.instance);
    state.classRegistered = false;
}

int32_t ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int32_t ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

HWND MainWindow() { return &state.main; }

void ShowWindow(const WindowSetup& setup) {
    ::HWND window = state.main.handle;
    SetWindowTextA(window, setup.caption.c_str());
    const LONG style = setup.borderless ? WS_POPUP : WS_OVERLAPPEDWINDOW;
    SetWindowLongA(window, GWL_STYLE, style);
    SetWindowPos(window, nullptr /* HWND_TOP */, setup.left, setup.top, std::max(setup.width, 1),
                 std::max(setup.height, 1), SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    SetForegroundWindow(window);
    SetFocus(window);
}

// The window class carries the program's icon resource, the same image as
// the form's icon; the form's copy has nothing to add.
void SetWindowIcon(const TBitmap& /*icon*/) {}

// The part is clipped to the image, and only its rows go to the device: a
// top-down DIB that starts at the part's first row.
void Present(const TBitmap& image, const TRect& from, int32_t left, int32_t top) {
    const TRect part{std::max(from.left, 0), std::max(from.top, 0), std::min(from.right, image.Width()),
                     std::min(from.bottom, image.Height())};
    if (part.Width() <= 0 || part.Height() <= 0 || state.main.handle == nullptr) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.Width();
    info.bmiHeader.biHeight = -part.Height();  // rows top-down, as the bitmap holds them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;  // 0x00RRGGBB is a 32-bit DIB's byte order
    info.bmiHeader.biCompression = BI_RGB;
    HDC device = GetDC(state.main.handle);
    if (device == nullptr) return;
    SetDIBitsToDevice(device, left + (part.left - from.left), top + (part.top - from.top),
                      static_cast<DWORD>(part.Width()), static_cast<DWORD>(part.Height()), part.left, 0, 0,
                      static_cast<UINT>(part.Height()), image.Row(part.top), &info, DIB_RGB_COLORS);
    ReleaseDC(state.main.handle, device);
}

// WM_TIMER is never queued twice: the system sets a flag and makes the
// message when the queue is otherwise empty, so late ticks are not made up.
void StartTimer(int32_t id, uint32_t intervalMs) {
    if (state.main.handle == nullptr || id < 0) return;
    if (SetTimer(state.main.handle, kFirstTimerId + static_cast<UINT_PTR>(id), std::max<uint32_t>(intervalMs, 1),
                 nullptr) != 0)
        state.timerCount = std::max(state.timerCount, id + 1);
}

void StopTimers() {
    for (int32_t id = 0; id < state.timerCount; ++id)
        if (state.main.handle != nullptr) KillTimer(state.main.handle, kFirstTimerId + static_cast<UINT_PTR>(id));
    state.timerCount = 0;
}

Message WaitMessage() {
    for (;;) {
        if (state.closeRequested) {
            state.closeRequested = false;
            return {MessageKind::CloseRequest, 0};
        }
        if (state.repaintRequested) {
            state.repaintRequested = false;
            return {MessageKind::Repaint, 0};
        }
        MSG message;
        if (GetMessageA(&message, nullptr, 0, 0) <= 0) return {MessageKind::Quit, 0};
        if (message.message == WM_TIMER && message.hwnd == state.main.handle && message.wParam >= kFirstTimerId &&
            message.wParam < kFirstTimerId + static_cast<UINT_PTR>(state.timerCount))
            return {MessageKind::Tick, static_cast<int32_t>(message.wParam - kFirstTimerId)};
        if (message.message == WM_KEYDOWN && message.wParam < 256) state.keyWentDown[message.wParam] = true;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace backend
}  // namespace platform
