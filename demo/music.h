// The demo's only two calls into the module player. They pass through here
// so that tests can put a stand-in player behind them.
#pragma once

#include <cstdint>

namespace music {

// As ModPlay: non-null when the tune is playing.
void* Play(const void* source, uint32_t length, uint32_t flags);
// As ModStop.
void Stop();

}  // namespace music
