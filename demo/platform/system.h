// Display mode, pointer, keyboard and foreground window, the calls the
// demo makes of the system. Each backend (SDL, headless) implements them.
#pragma once

#include <cstdint>

namespace platform {

struct PlatformWindow;
using HWND = PlatformWindow*;

constexpr uint32_t DM_BITSPERPEL = 0x40000;
constexpr uint32_t DM_PELSWIDTH = 0x80000;
constexpr uint32_t DM_PELSHEIGHT = 0x100000;
constexpr uint32_t DM_DISPLAYFREQUENCY = 0x400000;

// dmFields says which of the values a change request asks for.
struct DEVMODEA {
    uint32_t dmFields = 0;
    uint32_t dmBitsPerPel = 0;
    uint32_t dmPelsWidth = 0;
    uint32_t dmPelsHeight = 0;
    uint32_t dmDisplayFrequency = 0;
};

constexpr uint32_t ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;
constexpr uint32_t CDS_FULLSCREEN = 4;  // temporary: the stored mode stays as it is
constexpr int32_t DISP_CHANGE_SUCCESSFUL = 0;
constexpr int32_t DISP_CHANGE_FAILED = -1;
constexpr int32_t DISP_CHANGE_BADMODE = -2;

// Mode `modeNum` of the display's list, or the mode in force for
// ENUM_CURRENT_SETTINGS. `deviceName` must be null (the primary display).
bool EnumDisplaySettingsA(const char* deviceName, uint32_t modeNum, DEVMODEA* mode);
// Switches to the requested mode, or back to the stored mode when `mode` is
// null. DISP_CHANGE_SUCCESSFUL on success. Every change is temporary: the
// stored mode never changes.
int32_t ChangeDisplaySettingsA(DEVMODEA* mode, uint32_t flags);

// The pointer shows while the count is 0 or more; returns the new count.
int32_t ShowCursor(bool show);
bool SetCursorPos(int32_t x, int32_t y);

constexpr int32_t VK_ESCAPE = 27;
// Bit 15: the key is down now; bit 0: it went down since the previous
// query. A tap between two queries is thus seen once.
int16_t GetAsyncKeyState(int32_t virtualKey);
// The window that receives the keyboard, or null when it is not ours.
HWND GetForegroundWindow();

}  // namespace platform
