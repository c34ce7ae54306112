// What the application, form and screen objects need of a backend: the one
// window, its painting, the message loop and the timers.
#pragma once

#include <cstdint>
#include <string>

#include "graphics.h"
#include "system.h"

namespace platform::backend {

enum class MessageKind { Tick, CloseRequest, Repaint, Quit };

struct Message {
    MessageKind kind;
    int32_t timerId;  // for Tick
};

struct WindowSetup {
    int32_t left, top, width, height;
    std::string caption;
    bool borderless;
};

// False with a reason when there is no display to open.
bool Initialize(std::string& error);
void Shutdown();

int32_t ScreenWidth();  // of the mode in force
int32_t ScreenHeight();

HWND MainWindow();
void ShowWindow(const WindowSetup& setup);
void SetWindowIcon(const TBitmap& icon);
// Shows the part `from` of `image` with its top-left corner at (left, top)
// of the window's client area; the rest of the window keeps what it showed.
void Present(const TBitmap& image, const TRect& from, int32_t left, int32_t top);

// Ticks arrive through WaitMessage. A timer has at most one tick waiting:
// ticks that fall due meanwhile are dropped, never made up.
void StartTimer(int32_t id, uint32_t intervalMs);
void StopTimers();

// Blocks until the next message.
Message WaitMessage();

}  // namespace platform::backend
