// SDL tries its sound drivers in turn; on a machine without a sound card
// (or sound server) its ALSA driver asks libasound for the default device,
// and libasound reports each step of that failure on stderr ("ALSA lib ...
// Unknown PCM default") before SDL gives up and the demo runs silently, as
// it should. The demo prints nothing, so libasound's reports go to a handler
// that drops them. The alternative, leaving ALSA out of SDL's driver order
// when no card is listed, would also lose sound configured without a card
// (a plugin device in .asoundrc); this keeps every driver and only the
// noise goes.
//
// SDL loads libasound at run time, so the demo does too, by the same name:
// the loader hands out one instance, and the handler set here is the one
// SDL's calls meet. The library stays loaded for the rest of the process,
// so the handler cannot be lost by SDL unloading and loading it again.
#include <dlfcn.h>

#include "sdl_choices.h"

namespace platform::sdl {

namespace {

using ErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler handler);

void DropReport(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietSoundSystemErrors() {
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;  // no ALSA, nothing to say
    auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(DropReport);
}

}  // namespace platform::sdl
