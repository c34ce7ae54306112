// Reading the patterns into the song model.
#pragma once

#include <cstdint>

#include "load/load_failure.h"
#include "play/song.h"

namespace modplayer {

LoadFailure ReadPatterns(uint32_t storedPatterns);
// The order list may name patterns the file does not store: each becomes an
// empty pattern of 64 rows.
LoadFailure AddMissingPatterns(uint32_t storedPatterns);

}  // namespace modplayer
