// Bringing the player up and down: the device, the song and the output
// thread together.
#pragma once

#include <chrono>
#include <cstdint>

#include "output/audio_device.h"

namespace modplayer {

// The open device; null when closed. ModPlay returns its address.
extern AudioDevice* waveOut;

// Brings the player to rest from any state: the output thread stopped and
// waited for, the device closed, the song released, the block records and
// the title cleared. Does nothing when the player is already at rest. An
// output thread that does not end within the stop wait bound (5 s) leaves
// the player untouched: nothing it uses is released, ModPlay fails, and the
// next TearDown waits for it again.
void TearDown();
void SetStopWaitBound(std::chrono::milliseconds bound);

// True once a song started without looping has played to its end and
// released itself (and until the next ModPlay or ModStop).
bool PlaybackEnded();

// ModPlay; with `onePass` the song ends where the offline renderer ends it,
// at the end of its first pass (see one_pass.h), so a song that loops by a
// jump ends as well. A jump asked for by ModJumpToOrder begins a new pass.
void* StartPlayback(const void* module, uint32_t length, uint32_t flags, bool onePass);

}  // namespace modplayer
