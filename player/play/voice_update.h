// The voice update: turns a channel's musical state into its voice's pitch
// step and stereo targets.
#pragma once

#include <cstdint>

#include "play/play_state.h"

namespace modplayer {

// Once per channel per tick, after all of the tick's effects.
void UpdateVoice(PlayState& play, Channel& channel, const Sample& sample, const Instrument& instrument);

}  // namespace modplayer
