#include "output/gain.h"

namespace modplayer {

namespace {

constexpr int kFraction = 30;  // Q30: products of two such numbers stay within 64 bits
constexpr int64_t kOne = int64_t{1} << kFraction;
constexpr int64_t kLog2Of10 = 3566893132;  // log2(10) x 2^30
constexpr int64_t kLn2 = 744261118;        // ln(2) x 2^30

constexpr uint16_t kVolumeTable[26] = {1,    130,  164,   207,   260,   328,   413,   519,  654,
                                       823,  1036, 1305,  1642,  2068,  2603,  3277,  4125, 5193,
                                       6538, 8231, 10362, 13045, 16423, 20675, 26029, 32768};

// 2^f for 0 <= f < 1 (Q30), as the series of e^(f ln 2).
int64_t PowerOfTwoFraction(int64_t fraction) {
    const int64_t x = fraction * kLn2 >> kFraction;
    int64_t sum = kOne;
    int64_t term = kOne;
    for (int k = 1; k <= 12; ++k) {
        term = term * x / (k * kOne);
        sum += term;
    }
    return sum;
}

}  // namespace

uint32_t GainFactor(int32_t millibel) {
    // 10^(mB / 2000) = 2^(mB x log2(10) / 2000)
    const int64_t exponent = int64_t{millibel} * kLog2Of10 / 2000;
    const int64_t whole = exponent >> kFraction;  // floor
    const int64_t power = PowerOfTwoFraction(exponent - (whole << kFraction));
    const int shift = static_cast<int>(15 + whole);  // 32768 = 2^15
    if (shift <= 0) return 0;
    return static_cast<uint32_t>(((power << shift) + (kOne >> 1)) >> kFraction);
}

uint32_t VolumeStep(uint32_t index) { return kVolumeTable[index < 25 ? index : 25]; }

}  // namespace modplayer
