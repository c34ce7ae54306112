// The volume column.
#pragma once

#include <cstdint>

#include "play/song.h"

namespace modplayer {

void VolumeColumnRow(Channel& channel, uint8_t volumeCommand);
void VolumeColumnTick(Channel& channel, uint8_t volumeCommand);
// At the start of a delayed cell only a volume or a panning is set.
void VolumeColumnDelayedStart(Channel& channel, uint8_t volumeCommand);
// True for a tone portamento (Fx): the cell's note is where it slides to.
bool VolumeColumnSlidesToNote(uint8_t volumeCommand);

}  // namespace modplayer
