// Why a module did not load. The C interface gives it as a MOD_ERR_ code
// with its text (output/error_codes.h). Fields out of range in a module
// that can still play are mended instead (load/repairs.h).
#pragma once

#include <cstdint>

namespace modplayer {

enum class LoadFailure : uint8_t {
    none,              // the module loaded
    cannotOpen,        // the file or resource does not exist, or no memory was given
    notXmModule,       // the header's counts are impossible (no patterns, song length, channels)
    truncatedHeader,   // shorter than the fixed header and order table
    overMemoryBudget,  // the song needs more memory than the player gives one song
};

}  // namespace modplayer
