// Moving a player's song: to a time, exactly to the frame, or to an order
// position at once; and the length of one pass through the song.
#pragma once

#include <cstdint>

#include "output/mod_player.h"

namespace modplayer {

// A pass that has not come back to a row it played within this long is
// taken to never end.
inline constexpr uint64_t kLongestPassSeconds = 3600;

// Frames of one pass, or -1 when the song never ends. Runs a second
// playback of the song with the probe's own channels and voices, so the
// playback that sounds is not touched; the result is kept until the next
// load.
int64_t PassFrames(ModPlayer& player);
// The same in milliseconds, rounded to the nearest.
int64_t PassMilliseconds(ModPlayer& player);

// Renders the song from its start up to `frame` without output. Returns the
// frames of song passed: fewer when the song ends before.
uint64_t SeekToFrame(ModPlayer& player, uint64_t frame);

// Goes on from `row` of `order` with the next tick, as a jump in the song
// does; a new pass begins there.
void SeekToPosition(ModPlayer& player, uint32_t order, uint32_t row);

}  // namespace modplayer
