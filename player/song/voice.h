// A voice: one sample sounding, as the mixer plays it. Channel c owns voices
// 2c and 2c + 1; a note start hands the sounding note over to the other
// voice of the pair, where it fades out while the new one fades in.
#pragma once

#include <cstdint>

#include "song/song.h"

namespace modplayer {

// The part of a voice that moves to the partner voice, by assignment, when a
// note start hands the sounding note over to it.
struct SoundingNote {
    uint32_t volume;       // 0..127
    uint32_t panning;      // 0..255
    uint32_t startOffset;  // frame at which the next note start begins
    uint32_t targetRight;
    uint32_t targetLeft;
    int32_t position;  // whole part of the play position
    uint32_t stepFraction;
    uint32_t stepWhole;
    uint32_t rampTargets;  // targetLeft * 65536 + targetRight when the ramp began
    int32_t rampStepRight;
    int32_t rampStepLeft;
};

struct Voice : SoundingNote {
    const Sample* sample;  // null: silent, skipped by the mixer
    uint32_t positionFraction;
    int32_t levelRight;  // volume x 128
    int32_t levelLeft;
    uint16_t rampFramesLeft;
    uint8_t backward;
};

}  // namespace modplayer
