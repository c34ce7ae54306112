// Note periods in the song's frequency mode (linear or Amiga).
#pragma once

#include <cstdint>

#include "song/song.h"

namespace modplayer {

// Period of note `realNote` (note index plus relative note, may leave 0..95)
// with a finetune of -128..127, in the song's frequency mode.
int32_t NotePeriod(const Song& song, int32_t realNote, int32_t finetune);
int32_t AmigaPeriod(int32_t realNote, int32_t finetune);

// The note (0 or above) whose linear period with this finetune lies nearest
// to `period`; halfway between two notes, the lower one (the fixture
// GlissandoMovesInSemitones).
int32_t NearestNote(int32_t period, int32_t finetune);
// The period of the note nearest to `period`, in the song's frequency mode.
int32_t NearestNotePeriod(const Song& song, int32_t period, int32_t finetune);

}  // namespace modplayer
