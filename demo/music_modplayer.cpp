/*
 * Forwards the demo's two music calls straight to the module player.
 */
#include "modplayer.h"
#include "music.h"

namespace music {

void* Play(const void* source, uint32_t length, uint32_t flags) { return ModPlay(source, length, flags); }
void Stop() { ModStop(); }

}  // namespace music
