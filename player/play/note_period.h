// Note periods in the song's frequency mode (linear or Amiga).
#pragma once

#include <cstdint>

#include "play/song.h"

namespace modplayer {

// Period of note `realNote` (note index plus relative note, may leave 0..95)
// in the song's frequency mode.
int32_t NotePeriod(int32_t realNote, const Sample& sample);
int32_t AmigaPeriod(int32_t realNote, const Sample& sample);

}  // namespace modplayer
