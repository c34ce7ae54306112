// The voice mixer: adds every voice's interpolated, ramped samples into the
// mix buffer.
#pragma once

#include <cstdint>

#include "mix/mix_state.h"
#include "song/voice.h"

namespace modplayer {

// Adds `frameCount` frames (1..1024) of each of the `voiceCount` voices into
// mix.buffer, starting at frame `firstFrame`. Voice v belongs to channel
// v / 2, and a muted channel's voices go into mix.unheard.
void MixVoices(MixState& mix, Voice* voices, uint32_t voiceCount, uint32_t firstFrame, uint32_t frameCount);

}  // namespace modplayer
