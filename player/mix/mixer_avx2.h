// The mixer's two loops over frames that matter for speed, four frames at a
// time with AVX2, for linear interpolation, and the steady one for cubic. Each mixes a multiple of four
// frames, the most that fit in the walk, exactly as the plain loops do, and
// returns how many (0 where they are not built). Call them only where the
// processor has AVX2 (mix/vector_loops.h).
#pragma once

#include <cstdint>

namespace modplayer {

// A run of frames of one voice: the 32.32 play position, moved by `advance`
// per frame (two's complement for a backward voice), and the interleaved
// left and right accumulators of the first frame.
struct MixWalk {
    const int16_t* data;
    int64_t* out;
    uint32_t frames;
    uint64_t position;
    uint64_t advance;
};

// Levels at the first frame and their change per frame.
struct RampingLevels {
    int32_t left;
    int32_t right;
    int32_t leftStep;
    int32_t rightStep;
};

// Steady levels that are whole multiples of 128; the factors are the
// levels / 128.
uint32_t MixWholeLevelsAvx2(const MixWalk& walk, int32_t leftFactor, int32_t rightFactor);

uint32_t MixRampingAvx2(const MixWalk& walk, const RampingLevels& levels);

// The steady loop for the spline (mix/cubic_weights.h). It leaves a walk
// that reaches the first frame of the sample to the plain loops.
uint32_t MixWholeLevelsCubicAvx2(const MixWalk& walk, int32_t leftFactor, int32_t rightFactor);

}  // namespace modplayer
