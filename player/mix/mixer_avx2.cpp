#include "mix/mixer_avx2.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace modplayer {

namespace {

#define AVX2 __attribute__((target("avx2")))
// The steps of a pass, always inlined: a call would spill the vectors.
#define AVX2_STEP __attribute__((target("avx2"), always_inline)) inline

__attribute__((always_inline)) inline uint32_t ReadPair(const int16_t* data, uint64_t position) {
    uint32_t pair;
    __builtin_memcpy(&pair, data + (position >> 32), sizeof pair);
    return pair;
}

// Four interpolated values, 64 x s0 + floor((s1 - s0) x (f >> 1) / 2^25),
// each in the low 32 bits of its 64-bit lane (they stay below 2^22 in
// magnitude); the high halves are left undefined, as the signed 32 x 32-bit
// multiplications that use them read only the low halves.
AVX2_STEP __m256i Interpolate(const int16_t* data, uint64_t position, uint64_t advance, __m256i positions) {
    // Frame i and i + 1 side by side: one 32-bit read per frame (plain
    // reads beat a gather here).
    const __m128i pairs = _mm_setr_epi32(static_cast<int32_t>(ReadPair(data, position)),
                                         static_cast<int32_t>(ReadPair(data, position + advance)),
                                         static_cast<int32_t>(ReadPair(data, position + 2 * advance)),
                                         static_cast<int32_t>(ReadPair(data, position + 3 * advance)));
    const __m128i first = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
    const __m128i second = _mm_srai_epi32(pairs, 16);
    const __m256i difference = _mm256_cvtepi32_epi64(_mm_sub_epi32(second, first));
    const __m256i halfFraction = _mm256_srli_epi32(positions, 1);
    // The product stays within 48 bits and the quotient within 32, so a
    // logical shift gives the right low half.
    const __m256i slope = _mm256_srli_epi64(_mm256_mul_epi32(difference, halfFraction), 25);
    return _mm256_add_epi64(_mm256_slli_epi64(_mm256_cvtepi32_epi64(first), 6), slope);
}

// Four spline values, the same as CubicWeightsAt and the plain loop give,
// each sign-extended into its 64-bit lane: the frames before and at the
// position side by side, and the two after, each pair weighed by one
// multiply-add of 16-bit values.
AVX2_STEP __m256i SplineValues(const int16_t* data, uint64_t position, uint64_t advance) {
    const uint64_t positions[4] = {position, position + advance, position + 2 * advance, position + 3 * advance};
    const __m128i before = _mm_setr_epi32(
        static_cast<int32_t>(ReadPair(data - 1, positions[0])), static_cast<int32_t>(ReadPair(data - 1, positions[1])),
        static_cast<int32_t>(ReadPair(data - 1, positions[2])), static_cast<int32_t>(ReadPair(data - 1, positions[3])));
    const __m128i after = _mm_setr_epi32(
        static_cast<int32_t>(ReadPair(data + 1, positions[0])), static_cast<int32_t>(ReadPair(data + 1, positions[1])),
        static_cast<int32_t>(ReadPair(data + 1, positions[2])), static_cast<int32_t>(ReadPair(data + 1, positions[3])));
    const __m128i t = _mm_setr_epi32(static_cast<int32_t>(static_cast<uint32_t>(positions[0]) >> 20),
                                     static_cast<int32_t>(static_cast<uint32_t>(positions[1]) >> 20),
                                     static_cast<int32_t>(static_cast<uint32_t>(positions[2]) >> 20),
                                     static_cast<int32_t>(static_cast<uint32_t>(positions[3]) >> 20));
    const __m128i rest = _mm_sub_epi32(_mm_set1_epi32(4096), t);
    const __m128i tSquared = _mm_srli_epi32(_mm_mullo_epi32(t, t), 10);
    const __m128i restSquared = _mm_srli_epi32(_mm_mullo_epi32(rest, rest), 10);
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightBefore = _mm_sub_epi32(zero, _mm_srli_epi32(_mm_mullo_epi32(t, restSquared), 13));
    const __m128i weightTwoAfter = _mm_sub_epi32(zero, _mm_srli_epi32(_mm_mullo_epi32(tSquared, rest), 13));
    const __m128i bend = _mm_sub_epi32(_mm_set1_epi32(5 * 4096), _mm_mullo_epi32(t, _mm_set1_epi32(3)));
    const __m128i weightAt = _mm_sub_epi32(_mm_set1_epi32(16384), _mm_srli_epi32(_mm_mullo_epi32(tSquared, bend), 13));
    const __m128i weightAfter = _mm_sub_epi32(
        _mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(16384), weightBefore), weightAt), weightTwoAfter);
    // Each 32-bit lane: the low 16 bits weigh the first frame of the pair,
    // the high 16 bits the second.
    const __m128i lowMask = _mm_set1_epi32(0xFFFF);
    const __m128i firstWeights = _mm_or_si128(_mm_and_si128(weightBefore, lowMask), _mm_slli_epi32(weightAt, 16));
    const __m128i lastWeights = _mm_or_si128(_mm_and_si128(weightAfter, lowMask), _mm_slli_epi32(weightTwoAfter, 16));
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(before, firstWeights), _mm_madd_epi16(after, lastWeights));
    return _mm256_cvtepi32_epi64(_mm_srai_epi32(sum, 8));
}

// The two interpolations as steps of the loops below.
struct LinearStep {
    AVX2_STEP __m256i operator()(const int16_t* data, uint64_t position, uint64_t advance, __m256i positions) const {
        return Interpolate(data, position, advance, positions);
    }
};

struct SplineStep {
    AVX2_STEP __m256i operator()(const int16_t* data, uint64_t position, uint64_t advance, __m256i) const {
        return SplineValues(data, position, advance);
    }
};

AVX2_STEP void Accumulate(int64_t* out, __m256i values) {
    auto* at = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(at, _mm256_add_epi64(_mm256_loadu_si256(at), values));
}

// The four play positions of the next pass, one per 64-bit lane.
AVX2_STEP __m256i FirstPositions(uint64_t position, uint64_t advance) {
    return _mm256_setr_epi64x(static_cast<int64_t>(position), static_cast<int64_t>(position + advance),
                              static_cast<int64_t>(position + 2 * advance),
                              static_cast<int64_t>(position + 3 * advance));
}

// Each of the four values twice, for its left and its right accumulator:
// frames 0 and 1, then frames 2 and 3.
AVX2_STEP __m256i FirstTwoTwice(__m256i values) { return _mm256_permute4x64_epi64(values, 0x50); }
AVX2_STEP __m256i LastTwoTwice(__m256i values) { return _mm256_permute4x64_epi64(values, 0xFA); }

// ((p >> 6) + (p < 0)) >> 1 of 64-bit products, whose results fit 32 bits:
// (p + 64 if negative) >> 7, the arithmetic shift done as a logical one on
// the product lifted by 2^62.
AVX2_STEP __m256i ScaleProducts(__m256i products) {
    const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), products);
    const __m256i lifted = _mm256_add_epi64(products, _mm256_set1_epi64x(int64_t{1} << 62));
    const __m256i rounded = _mm256_add_epi64(lifted, _mm256_and_si256(negative, _mm256_set1_epi64x(64)));
    return _mm256_sub_epi64(_mm256_srli_epi64(rounded, 7), _mm256_set1_epi64x(int64_t{1} << 55));
}

template <class Step>
AVX2 uint32_t MixWholeLevels(const MixWalk& walk, int32_t leftFactor, int32_t rightFactor, Step step) {
    const __m256i factors = _mm256_setr_epi64x(leftFactor, rightFactor, leftFactor, rightFactor);
    const __m256i fourSteps = _mm256_set1_epi64x(static_cast<int64_t>(4 * walk.advance));
    __m256i positions = FirstPositions(walk.position, walk.advance);
    uint64_t position = walk.position;
    const uint32_t mixed = walk.frames & ~3u;
    for (uint32_t i = 0; i < mixed; i += 4) {
        const __m256i values = step(walk.data, position, walk.advance, positions);
        Accumulate(walk.out + 2 * i, _mm256_mul_epi32(FirstTwoTwice(values), factors));
        Accumulate(walk.out + 2 * i + 4, _mm256_mul_epi32(LastTwoTwice(values), factors));
        positions = _mm256_add_epi64(positions, fourSteps);
        position += 4 * walk.advance;
    }
    return mixed;
}

template <class Step>
AVX2 uint32_t MixRamping(const MixWalk& walk, const RampingLevels& levels, Step step) {
    // Levels of frames 0 and 1, and of frames 2 and 3, left and right.
    __m256i firstLevels = _mm256_setr_epi64x(levels.left, levels.right, levels.left + levels.leftStep,
                                             levels.right + levels.rightStep);
    __m256i lastLevels = _mm256_add_epi64(firstLevels, _mm256_setr_epi64x(2 * levels.leftStep, 2 * levels.rightStep,
                                                                          2 * levels.leftStep, 2 * levels.rightStep));
    const __m256i fourLevelSteps = _mm256_setr_epi64x(4 * levels.leftStep, 4 * levels.rightStep, 4 * levels.leftStep,
                                                      4 * levels.rightStep);
    const __m256i fourSteps = _mm256_set1_epi64x(static_cast<int64_t>(4 * walk.advance));
    __m256i positions = FirstPositions(walk.position, walk.advance);
    uint64_t position = walk.position;
    const uint32_t mixed = walk.frames & ~3u;
    for (uint32_t i = 0; i < mixed; i += 4) {
        const __m256i values = step(walk.data, position, walk.advance, positions);
        Accumulate(walk.out + 2 * i, ScaleProducts(_mm256_mul_epi32(FirstTwoTwice(values), firstLevels)));
        Accumulate(walk.out + 2 * i + 4, ScaleProducts(_mm256_mul_epi32(LastTwoTwice(values), lastLevels)));
        firstLevels = _mm256_add_epi64(firstLevels, fourLevelSteps);
        lastLevels = _mm256_add_epi64(lastLevels, fourLevelSteps);
        positions = _mm256_add_epi64(positions, fourSteps);
        position += 4 * walk.advance;
    }
    return mixed;
}

}  // namespace

// The spline reads the frame before each position: the first frame has none
// (the plain loop stands it in), so a walk that touches it is left to that.
bool StaysOffFirstFrame(const MixWalk& walk) {
    const uint64_t last = walk.position + uint64_t{walk.frames - 1} * walk.advance;
    return walk.frames != 0 && (walk.position >> 32) != 0 && static_cast<int64_t>(last) >= (int64_t{1} << 32);
}

uint32_t MixWholeLevelsAvx2(const MixWalk& walk, int32_t leftFactor, int32_t rightFactor) {
    return MixWholeLevels(walk, leftFactor, rightFactor, LinearStep{});
}

uint32_t MixRampingAvx2(const MixWalk& walk, const RampingLevels& levels) {
    return MixRamping(walk, levels, LinearStep{});
}

uint32_t MixWholeLevelsCubicAvx2(const MixWalk& walk, int32_t leftFactor, int32_t rightFactor) {
    return StaysOffFirstFrame(walk) ? MixWholeLevels(walk, leftFactor, rightFactor, SplineStep{}) : 0;
}

}  // namespace modplayer

#else

namespace modplayer {

uint32_t MixWholeLevelsAvx2(const MixWalk&, int32_t, int32_t) { return 0; }
uint32_t MixRampingAvx2(const MixWalk&, const RampingLevels&) { return 0; }
uint32_t MixWholeLevelsCubicAvx2(const MixWalk&, int32_t, int32_t) { return 0; }

}  // namespace modplayer

#endif
