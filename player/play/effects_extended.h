// The extended effects (E1y..EEy), dispatched on the high nibble of the
// parameter.
#pragma once

#include <cstdint>

#include "play/song.h"

namespace modplayer {

void ExtendedRow(Channel& channel, uint8_t param, Sample& sample);
void ExtendedTick(Channel& channel, const NoteCell& cell, Sample& sample);

}  // namespace modplayer
