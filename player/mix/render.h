// Rendering: the song advanced tick by tick and its voices mixed piece by
// piece between tick boundaries, then the mix converted to output samples.
#pragma once

#include <cstdint>

#include "mix/mix_state.h"
#include "play/play_state.h"

namespace modplayer {

// How the mix becomes output.
struct OutputGain {
    // Scale of the output in 1/32768: 32768 is unity, more amplifies (and
    // clips at full scale).
    uint32_t volume;
    // 100: the song's own stereo; less draws left and right together, 0 is
    // mono.
    uint32_t separation;
};

// Clears the first `frames` (1..kBlockFrames) frames of mix.buffer and
// mixes that much of the song into them. Returns the frames filled before
// the song ended (the rest stays silent), and 0 once it has ended (see
// play.songEnded). `milliseconds` gains each piece's length in whole
// milliseconds, each piece dropping its remainder as the song's clock
// always has.
uint32_t MixSong(PlayState& play, MixState& mix, uint32_t frames, uint32_t& milliseconds);

// Draws the first `frames` frames of mix.buffer towards mono by the
// separation (0..100 %); at 100 % it leaves them as they are.
void ApplySeparation(MixState& mix, uint32_t frames, uint32_t separation);

// Converts the first `frames` frames of mix.buffer, with the separation
// applied, into interleaved left/right samples, and adds the output
// magnitudes of the left and right samples to the two sums.
void ConvertMix(MixState& mix, uint32_t frames, const OutputGain& gain, int16_t* out, uint32_t& leftSum,
                uint32_t& rightSum);

// One mix value to an output sample: magnitude divided by 16320 with halves
// rounded up, saturated at 32767, scaled by `volume` (1/32768 units) and
// saturated again, sign put back. Never -32768.
int16_t ConvertSample(int64_t mixValue, uint32_t volume);

}  // namespace modplayer
