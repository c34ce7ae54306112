// Steering playback while it runs. The C operations (ModPause, ModResume,
// ModSetVolume, ModJumpToOrder and the getters) are declared in modplayer.h;
// this is the one control beyond them.
#pragma once

#include <cstdint>

namespace modplayer {

// Channels left out of the mix (bit c for channel c), for listening to a
// module part by part; they keep playing unheard. Takes effect from the next
// rendered block and lasts until changed.
void SetMutedChannels(uint64_t mask);

}  // namespace modplayer
