// The output's scale: the gain of a player's settings and the steps of its
// output volume.
#pragma once

#include <cstdint>

namespace modplayer {

// 32768 x 10^(millibel / 2000), rounded to the nearest: the factor of a
// gain of `millibel` hundredths of a decibel, in 1/32768. Worked out in
// integers, so every platform gets the same factor.
uint32_t GainFactor(int32_t millibel);

// The output volume of a volume index (ModSetVolume): 2 dB steps of
// amplitude down from unity, 32768 at 25 (and above); 0 is not 0 but still
// turns every sample into 0.
uint32_t VolumeStep(uint32_t index);

}  // namespace modplayer
