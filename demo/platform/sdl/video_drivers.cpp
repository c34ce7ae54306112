// SDL falls back to video drivers that show nothing to anyone ("offscreen"
// renders into memory; "dummy" and "evdev" have no picture at all) when no
// display can be opened. The demo would then run unseen until killed, so
// they are left out unless SDL_VIDEODRIVER names drivers itself: that is how
// a test asks for one of them.
#include <cstdlib>
#include <string>

#include "sdl_choices.h"

namespace platform::sdl {

namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

bool ShowsNothing(const std::string& driver) { return driver == "offscreen" || driver == "dummy" || driver == "evdev"; }

// Without WAYLAND_DISPLAY the Wayland client library guesses a socket name
// and, when XDG_RUNTIME_DIR is not set either, complains on stderr; a
// Wayland session always sets the variable, so its absence means no
// compositor. The X driver without DISPLAY fails quietly by itself.
bool Reachable(const std::string& driver) { return driver != "wayland" || IsSet("WAYLAND_DISPLAY"); }

}  // namespace

bool AllowOnlyRealDisplays(std::string& reason) {
    if (IsSet("SDL_VIDEODRIVER")) return true;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        if (ShowsNothing(driver) || !Reachable(driver)) continue;
        drivers += (drivers.empty() ? "" : ",") + driver;
    }
    if (drivers.empty()) {
        reason = NoDisplayReason();
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    return true;
}

std::string NoDisplayReason() {
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("SDL_VIDEODRIVER"))
        return "no display to show the demo on: DISPLAY is not set";
    const std::string display = IsSet("DISPLAY") ? std::string(" ") + std::getenv("DISPLAY") : "";
    return "cannot open the display" + display + " (" + SDL_GetError() + ")";
}

}  // namespace platform::sdl
