// Reading the instruments, with their samples, into the song model.
#pragma once

#include <cstdint>

#include "load/load_failure.h"
#include "load/repairs.h"
#include "load/source.h"
#include "song/song.h"

namespace modplayer {

LoadFailure ReadInstruments(Source& source, Song& song, Repairs& repairs);

}  // namespace modplayer
