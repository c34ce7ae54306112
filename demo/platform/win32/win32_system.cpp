// Display mode, pointer, keyboard and foreground window: the system's own
// calls, translated between its records and the platform's.
#include "../backend.h"
#include "../system.h"
#include "win32_window.h"

namespace platform {

namespace {

// A change of the display mode of ours is in force.
bool modeChanged = false;

void FromSystem(const ::DEVMODEA& system, DEVMODEA* mode) {
    *mode = DEVMODEA{DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY, system.dmBitsPerPel,
                     system.dmPelsWidth, system.dmPelsHeight, system.dmDisplayFrequency};
}

::DEVMODEA ToSystem(const DEVMODEA& mode) {
    ::DEVMODEA system{};
    system.dmSize = sizeof system;
    system.dmFields = mode.dmFields;
    system.dmBitsPerPel = mode.dmBitsPerPel;
    system.dmPelsWidth = mode.dmPelsWidth;
    system.dmPelsHeight = mode.dmPelsHeight;
    system.dmDisplayFrequency = mode.dmDisplayFrequency;
    return system;
}

}  // namespace

bool EnumDisplaySettingsA(const char* deviceName, uint32_t modeNum, DEVMODEA* mode) {
    if (deviceName != nullptr || mode == nullptr) return false;
    ::DEVMODEA system{};
    system.dmSize = sizeof system;
    if (!::EnumDisplaySettingsA(nullptr, modeNum, &system)) return false;
    FromSystem(system, mode);
    return true;
}

// The display is set back only after a change of ours: there is nothing to
// undo otherwise, and the system's restore is far from free (Wine re-reads
// every display and tells every window, some hundred milliseconds on the way
// out of the program).
int32_t ChangeDisplaySettingsA(DEVMODEA* mode, uint32_t flags) {
    if (mode == nullptr) {
        if (!modeChanged) return DISP_CHANGE_SUCCESSFUL;
        const LONG result = ::ChangeDisplaySettingsA(nullptr, flags);
        if (result == DISP_CHANGE_SUCCESSFUL) modeChanged = false;
        return result;
    }
    ::DEVMODEA system = ToSystem(*mode);
    const LONG result = ::ChangeDisplaySettingsA(&system, flags);
    if (result == DISP_CHANGE_SUCCESSFUL) modeChanged = true;
    return result;
}

int32_t ShowCursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

bool SetCursorPos(int32_t x, int32_t y) { return ::SetCursorPos(x, y) != FALSE; }

int16_t GetAsyncKeyState(int32_t virtualKey) {
    const auto state = static_cast<uint16_t>(::GetAsyncKeyState(virtualKey));
    return static_cast<int16_t>(state | (win32::TakeKeyWentDown(virtualKey) ? 1 : 0));
}

HWND GetForegroundWindow() {
    ::HWND window = win32::MainWindowHandle();
    return window != nullptr && ::GetForegroundWindow() == window ? backend::MainWindow() : nullptr;
}

}  // namespace platform
