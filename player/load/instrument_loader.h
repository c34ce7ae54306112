// Reading the instruments, with their samples, into the song model.
#pragma once

#include <cstdint>

#include "play/song.h"

namespace modplayer {

bool ReadInstruments();

}  // namespace modplayer
