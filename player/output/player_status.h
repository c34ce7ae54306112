// What a player leaves for its getters, which may run on another thread than
// the one that renders: the position, speed, tempo, time and levels of the
// sound, packed into single words (a BlockEntry).
#pragma once

#include <cstdint>

#include "output/mod_player.h"

namespace modplayer {

// order << 16 | row
uint32_t PackPosition(const PlayState& play);

// The tempo that gives the current tick length.
uint32_t CurrentBpm(const PlayState& play);

// Mean magnitudes of `frames` frames, left << 16 | right.
uint32_t PackLevels(uint64_t leftSum, uint64_t rightSum, uint64_t frames);

// Records where the song stands after `songFrames` frames of it: position,
// speed, tempo and time.
void RecordSongState(const PlayState& play, BlockEntry& entry, uint64_t songFrames);

}  // namespace modplayer
