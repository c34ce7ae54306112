// The demo's one window on Win32, shared by the backend's files.
#pragma once

#include "windows_api.h"

namespace platform::win32 {

// The window's handle; null before backend::Initialize and after Shutdown.
::HWND MainWindowHandle();

}  // namespace platform::win32
