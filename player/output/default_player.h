// The player behind the classic interface (ModPlay, ModStop, ... and
// ModRenderStart, ModRenderBlock): 48000 Hz, the default settings. It lives
// as long as the program and is never destroyed, so its output thread may
// still run while the program ends.
#pragma once

#include "output/mod_player.h"

namespace modplayer {

ModPlayer& DefaultPlayer();

// What ModStop does: stops live playback and releases the song, putting the
// default player back as the program found it but for its output volume.
// Does nothing when an output thread does not end in time.
void TearDown();

}  // namespace modplayer
