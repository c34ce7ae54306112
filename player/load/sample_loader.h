// Reading an instrument's sample headers and data.
#pragma once

#include <cstdint>

#include "load/load_failure.h"
#include "play/song.h"

namespace modplayer {

// Reads the instrument's sample headers, then the data of each sample.
LoadFailure ReadSamples(Instrument& instrument, uint32_t sampleCount, uint32_t sampleHeaderSize);

}  // namespace modplayer
