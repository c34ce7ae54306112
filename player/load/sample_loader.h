// Reading an instrument's sample headers and data.
#pragma once

#include <cstdint>

#include "load/load_failure.h"
#include "load/repairs.h"
#include "load/source.h"
#include "song/song.h"

namespace modplayer {

// Reads the sample headers of instrument `number`, then the data of each
// sample, noting in `repairs` what it mends.
LoadFailure ReadSamples(Source& source, const Song& song, uint32_t number, uint32_t sampleCount,
                        uint32_t sampleHeaderSize, Repairs& repairs);

}  // namespace modplayer
