// Reading an instrument's sample headers and data.
#pragma once

#include <cstdint>

#include "play/song.h"

namespace modplayer {

// Reads the instrument's sample headers, then the data of each sample.
bool ReadSamples(Instrument& instrument, uint32_t sampleCount, uint32_t sampleHeaderSize);

}  // namespace modplayer
