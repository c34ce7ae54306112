// Rendering of one ring block: the song advanced tick by tick, the voices
// mixed, the sum converted to 16-bit with the output volume, and the block's
// levels, song position and time recorded for the getters.
#pragma once

#include <atomic>
#include <cstdint>

namespace modplayer {

// Renders ring block `renderBlock` and moves `renderBlock` on. Returns the
// number of frames of the block that hold sound: kBlockFrames, fewer in the
// block where the song ends (the rest is silence), 0 once it has ended
// (the block is then silence).
// A paused block is silence in full and counts as kBlockFrames.
uint32_t RenderBlock();

// One mix value to an output sample: magnitude divided by 16320 with halves
// rounded up, saturated at 32767, scaled by `volume` (1/32768 units), sign
// put back. Never -32768.
int16_t ConvertSample(int64_t mixValue, uint32_t volume);

// Converts the MixBuffer into ring block `renderBlock` with the output
// volume, moves `renderBlock` on and stores the block's mean levels in the
// entry of the block after it.
void ConvertAndRecordLevels();

}  // namespace modplayer
