// The weights of a Catmull-Rom spline through four frames (the one before the
// play position, the one at it, and the two after), at a fraction of a frame.
// They are x 16384 and always add up to 16384, so a steady signal stays
// exactly itself; each fits 16 bits, so the AVX2 loop can weigh two frames in
// one multiply-add. Every product below stays under 2^29.
#pragma once

#include <cstdint>

namespace modplayer {

struct CubicWeights {
    int32_t before;
    int32_t at;
    int32_t after;
    int32_t twoAfter;
};

// `fraction` is the 32-bit fraction of a frame; its top 12 bits count.
inline CubicWeights CubicWeightsAt(uint32_t fraction) {
    const int32_t t = static_cast<int32_t>(fraction >> 20);  // t / 4096 of a frame
    const int32_t rest = 4096 - t;
    const int32_t tSquared = (t * t) >> 10;           // t^2 x 16384
    const int32_t restSquared = (rest * rest) >> 10;  // (1 - t)^2 x 16384
    CubicWeights w;
    w.before = -((t * restSquared) >> 13);                   // -t (1 - t)^2 / 2
    w.twoAfter = -((tSquared * rest) >> 13);                 // -t^2 (1 - t) / 2
    w.at = 16384 - ((tSquared * (5 * 4096 - 3 * t)) >> 13);  // 1 - t^2 (5 - 3t) / 2
    w.after = 16384 - w.before - w.at - w.twoAfter;
    return w;
}

}  // namespace modplayer
