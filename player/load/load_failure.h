// Why a module did not load. The C interface gives it as a MOD_ERR_ code
// with its text (output/error_text.h).
#pragma once

#include <cstdint>

namespace modplayer {

enum class LoadFailure : uint8_t {
    none,              // the module loaded
    cannotOpen,        // the file or resource does not exist, or no memory was given
    notXmModule,       // the header's counts are impossible (no patterns, song length, channels)
    truncatedHeader,   // shorter than the fixed header and order table
    badPattern,        // a pattern with data claims 0 rows or more than 256
    badInstrument,     // more than 16 samples, or sample headers longer than 40 bytes
    sampleTooLong,     // a sample of 2^22 frames or more
    overMemoryBudget,  // the song needs more memory than the player gives one song
};

}  // namespace modplayer
