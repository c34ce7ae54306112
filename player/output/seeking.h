// Moving a player's song: to a time, exactly to the frame, or to an order
// position at once; and the length of one pass through the song.
#pragma once

#include <cstdint>

#include "output/mod_player.h"

namespace modplayer {

// A pass that has not come back to a row it played within this long is
// taken to never end.
inline constexpr uint64_t kLongestPassSeconds = 3600;
// Nor one that has not within as many ticks as an hour has at 255 BPM, the
// fastest tempo an effect sets. Ticks are what measuring costs, and a header
// tempo far above 255 makes them a frame long: an hour of those would be
// hundreds of millions (test DurationProbe.StopsAtAnHourOfTheFastestEffectTempo).
inline constexpr uint64_t kLongestPassTicks = kLongestPassSeconds * 255 * 2 / 5;

// Frames of one pass, or -1 when the song never ends. Follows the song's
// course (speed, tempo, jumps, breaks, loops and delays) in a second
// playback with the probe's own channels, so the playback that sounds is not
// touched; the result is kept until the next load.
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
