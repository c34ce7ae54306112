// Choices the SDL backend makes before and right after SDL starts: which
// video drivers count as a display, how frames reach the screen, and
// keeping the sound system's own error reports off the terminal.
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace platform::sdl {

// Before SDL_Init: limits SDL to video drivers that show a picture to
// someone. False, with a one-line reason, when there is nothing to open.
bool AllowOnlyRealDisplays(std::string& reason);
// After SDL_Init failed: why there is no display, in one line.
std::string NoDisplayReason();

// Before the window's surface is first asked for: shows frames without
// OpenGL where OpenGL would run in software.
void ChooseFramePath(SDL_Window* window);

// Before any sound device is opened. Lasts for the rest of the process.
void QuietSoundSystemErrors();

}  // namespace platform::sdl
