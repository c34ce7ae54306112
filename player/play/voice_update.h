// The voice update: turns a channel's musical state into its voice's pitch
// step and stereo targets.
#pragma once

#include <cstdint>

#include "play/song.h"

namespace modplayer {

// Once per channel per tick, after all of the tick's effects.
void UpdateVoice(Channel& channel, Sample& sample, const Instrument& instrument);

}  // namespace modplayer
