// Reading the instruments, with their samples, into the song model.
#pragma once

#include <cstdint>

#include "load/load_failure.h"
#include "play/song.h"

namespace modplayer {

LoadFailure ReadInstruments();

}  // namespace modplayer
