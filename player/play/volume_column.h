// The volume column.
#pragma once

#include <cstdint>

#include "song/channel.h"
#include "song/song.h"

namespace modplayer {

void VolumeColumnRow(const Song& song, Channel& channel, uint8_t volumeCommand);
void VolumeColumnTick(const Song& song, Channel& channel, uint8_t volumeCommand);
// At the start of a delayed cell only a volume or a panning is set.
void VolumeColumnDelayedStart(const Song& song, Channel& channel, uint8_t volumeCommand);
// True for a tone portamento (Fx): the cell's note is where it slides to.
bool VolumeColumnSlidesToNote(uint8_t volumeCommand);

}  // namespace modplayer
