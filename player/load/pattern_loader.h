// Reading the patterns into the song model.
#pragma once

#include <cstdint>

#include "load/load_failure.h"
#include "load/repairs.h"
#include "load/source.h"
#include "song/song.h"

namespace modplayer {

LoadFailure ReadPatterns(Source& source, Song& song, uint32_t storedPatterns, Repairs& repairs);
// The order list may name patterns the file does not store: each becomes an
// empty pattern of 64 rows.
LoadFailure AddMissingPatterns(Song& song, uint32_t storedPatterns);

}  // namespace modplayer
