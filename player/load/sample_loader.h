// Reading an instrument's sample headers and data.
#pragma once

#include <cstdint>

#include "load/load_failure.h"
#include "load/source.h"
#include "song/song.h"

namespace modplayer {

// Reads the instrument's sample headers, then the data of each sample.
LoadFailure ReadSamples(Source& source, const Song& song, Instrument& instrument, uint32_t sampleCount,
                        uint32_t sampleHeaderSize);

}  // namespace modplayer
