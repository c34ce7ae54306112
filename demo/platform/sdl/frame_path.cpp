// SDL puts a window surface on the screen in one of two ways. By default it
// draws the surface as an OpenGL texture, re-creating the window for OpenGL
// on first use; with framebuffer acceleration off, the X driver hands the
// pixels to the X server directly (through shared memory where the server
// is local). Where OpenGL runs on a GPU, SDL's choice is kept. Where it runs
// in software (Mesa's llvmpipe on a virtual or remote X server) the texture
// upload and the draw cost several times what drawing the frame does, so
// there the direct path is taken.
//
// An X server that lets its clients render on the GPU advertises DRI3, or
// DRI2 on older drivers; Xvfb, Xvnc, Xephyr and a display forwarded over
// the network advertise neither. LIBGL_ALWAYS_SOFTWARE makes Mesa render in
// software even where the server has DRI. SDL_FRAMEBUFFER_ACCELERATION in
// the environment outranks this choice (SDL gives environment hints
// priority), which lets a test take either path.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

#include "sdl_choices.h"

namespace platform::sdl {

namespace {

bool SoftwareOpenGlForced() {
    const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0;
}

bool ServerHasDirectRendering(Display* display) {
    int opcode = 0, firstEvent = 0, firstError = 0;
    return XQueryExtension(display, "DRI3", &opcode, &firstEvent, &firstError) ||
           XQueryExtension(display, "DRI2", &opcode, &firstEvent, &firstError);
}

}  // namespace

void ChooseFramePath(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    if (SoftwareOpenGlForced() || !ServerHasDirectRendering(info.info.x11.display))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace platform::sdl
