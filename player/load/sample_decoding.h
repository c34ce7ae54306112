// Decoding a sample's stored data into 16-bit frames.
#pragma once

#include <cstdint>

#include "load/source.h"
#include "song/song.h"

namespace modplayer {

// Reads the sample's stored data, decodes it into 16-bit frames and writes the
// value after the loop end that the mixer interpolates towards.
void ReadSampleData(Source& source, Sample& sample);

}  // namespace modplayer
