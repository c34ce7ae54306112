/*
 * Turns the loader's reasons for failure into the C interface's result codes and gives each code a
 * fixed English text. ModErrorText covers more codes than ErrorCodeOf returns. Both use static
 * data only, so they can be called from any thread at any time.
 */
#include "output/error_codes.h"

#include "modplayer.h"

namespace modplayer {

int ErrorCodeOf(LoadFailure failure) {
    switch (failure) {
        case LoadFailure::none: return MOD_OK;
        case LoadFailure::cannotOpen: return MOD_ERR_CANNOT_OPEN;
        case LoadFailure::notXmModule: return MOD_ERR_NOT_XM_MODULE;
        case LoadFailure::truncatedHeader: return MOD_ERR_TRUNCATED_HEADER;
        case LoadFailure::overMemoryBudget: return MOD_ERR_OVER_MEMORY_BUDGET;
    }
    // Reached only for a value outside the listed enumerators; such a value is reported as a file
    // that could not be opened.
    return MOD_ERR_CANNOT_OPEN;
}

}  // namespace modplayer

// Returns a string literal that stays valid for the program's life. Any code not listed, including
// positive numbers, gives "unknown error".
extern "C" const char* ModErrorText(int code) {
    switch (code) {
        case MOD_OK: return "no error";
        case MOD_ERR_CANNOT_OPEN: return "cannot open";
        case MOD_ERR_NOT_XM_MODULE: return "not an XM module";
        case MOD_ERR_TRUNCATED_HEADER: return "truncated header: the file ends inside the module header";
        case MOD_ERR_BAD_PATTERN: return "bad pattern: with data, it has 0 rows or more than 256";
        case MOD_ERR_BAD_INSTRUMENT: return "bad instrument: more than 16 samples or sample headers over 40 bytes";
        case MOD_ERR_SAMPLE_TOO_LONG: return "sample too long: 4194304 frames or more";
        case MOD_ERR_OVER_MEMORY_BUDGET:
            return "over the memory budget: the song needs more memory than the player allows";
        case MOD_ERR_NO_SONG: return "no song is loaded";
        case MOD_ERR_INVALID_ARGUMENT: return "invalid argument";
        case MOD_ERR_NO_AUDIO_DEVICE: return "no audio device could be opened";
        case MOD_ERR_NO_THREAD: return "the output thread could not be started";
        case MOD_ERR_BUSY: return "busy: the player plays live, or its output thread did not stop";
        default: return "unknown error";
    }
}
