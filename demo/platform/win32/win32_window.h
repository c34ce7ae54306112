// The demo's one window on Win32, shared by the backend's files.
#pragma once

#include <cstdint>

#include "windows_api.h"

namespace platform::win32 {

// The window's handle; null before backend::Initialize and after Shutdown.
::HWND MainWindowHandle();

// Whether the key went down in the window's queue since the previous call.
// GetAsyncKeyState's lowest bit says so too, but the system does not promise
// it, so the backend also notes the WM_KEYDOWN messages it takes out of the
// queue: a tap between two frames still counts.
bool TakeKeyWentDown(int32_t virtualKey);

}  // namespace platform::win32
