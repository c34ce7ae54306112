// The demo's music calls, answered without a player: the frame benchmark
// times drawing alone, and a benchmark run makes no sound.
#include "music.h"

namespace music {
namespace {
int playing = 0;  // what a successful start hands back
}  // namespace

void* Play(const void*, uint32_t, uint32_t) { return &playing; }
void Stop() {}

}  // namespace music
