// Bringing the player up and down: the device, the song and the output
// thread together.
#pragma once

#include "audio_device.h"

namespace modplayer {

// The open device; null when closed. ModPlay returns its address.
extern AudioDevice* waveOut;

// Brings the player to rest from any state: the output thread stopped and
// waited for, the device closed, the song released, the block records and
// the title cleared. Does nothing when the player is already at rest.
void TearDown();

// True once a song started without looping has played to its end and
// released itself (and until the next ModPlay or ModStop).
bool PlaybackEnded();

}  // namespace modplayer
