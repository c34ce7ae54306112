#include "mix/conversion_avx2.h"

#include "mix/mix_state.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace modplayer {

namespace {

#define AVX2 __attribute__((target("avx2")))
// The steps of a pass, always inlined: a call would spill the vectors.
#define AVX2_STEP __attribute__((target("avx2"), always_inline)) inline

// Magnitudes from here on convert to 32767, as in ConvertSample. Clamping
// there keeps every value within 32 bits.
constexpr int64_t kSaturation = int64_t{16320} * 32767 - 8160;
constexpr int32_t kHalfUnit = 8160;
// r div 16320 = (r x kDivisor) >> 45 for every 32-bit r, as compilers
// divide by 16320.
constexpr uint32_t kDivisor = 0x80808081u;
constexpr int kDivisorShift = 45;
constexpr uint32_t kMaxVolume = 32768;

AVX2_STEP __m256i Clamp(__m256i values) {
    const __m256i high = _mm256_set1_epi64x(kSaturation);
    const __m256i low = _mm256_set1_epi64x(-kSaturation);
    values = _mm256_blendv_epi8(values, high, _mm256_cmpgt_epi64(values, high));
    return _mm256_blendv_epi8(values, low, _mm256_cmpgt_epi64(low, values));
}

// Eight clamped 64-bit values, in order, as 32-bit ones.
AVX2_STEP __m256i Narrow(__m256i first, __m256i second) {
    const __m256i lowHalves = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(first, lowHalves);
    const __m256i b = _mm256_permutevar8x32_epi32(second, lowHalves);
    return _mm256_permute2x128_si256(a, b, 0x20);
}

AVX2_STEP __m256i DivideByMixUnit(__m256i rounded) {
    const __m256i divisor = _mm256_set1_epi32(static_cast<int32_t>(kDivisor));
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(rounded, divisor), kDivisorShift);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(rounded, 32), divisor), kDivisorShift);
    return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

// Eight values to output samples (as 32-bit) and their magnitudes. With a
// quotient below 2^15 and a volume of at most 2^15 the product fits 32 bits.
AVX2_STEP __m256i Convert(__m256i values, __m256i volume, __m256i& magnitudes) {
    const __m256i sign = _mm256_srai_epi32(values, 31);
    const __m256i rounded = _mm256_add_epi32(_mm256_abs_epi32(values), _mm256_set1_epi32(kHalfUnit));
    magnitudes = _mm256_srli_epi32(_mm256_mullo_epi32(DivideByMixUnit(rounded), volume), 15);
    return _mm256_sub_epi32(_mm256_xor_si256(magnitudes, sign), sign);
}

AVX2_STEP __m256i ConvertSixteen(const int64_t* mix, int16_t* out, __m256i volume, __m256i sums) {
    const auto* in = reinterpret_cast<const __m256i*>(mix);
    __m256i firstMagnitudes;
    __m256i secondMagnitudes;
    const __m256i first = Convert(Narrow(Clamp(_mm256_loadu_si256(in)), Clamp(_mm256_loadu_si256(in + 1))), volume,
                                  firstMagnitudes);
    const __m256i second = Convert(Narrow(Clamp(_mm256_loadu_si256(in + 2)), Clamp(_mm256_loadu_si256(in + 3))), volume,
                                   secondMagnitudes);
    // The pack interleaves the two halves by 128-bit lane; the permute puts
    // the samples back in order. Every value is within 16 bits already.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(first, second), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
    return _mm256_add_epi32(sums, _mm256_add_epi32(firstMagnitudes, secondMagnitudes));
}

AVX2 void ConvertBlock(const int64_t* mix, int16_t* out, uint32_t volume, uint32_t& leftSum, uint32_t& rightSum) {
    const __m256i volumes = _mm256_set1_epi32(static_cast<int32_t>(volume));
    // Lanes alternate left and right; each gathers 256 magnitudes below 2^15.
    __m256i sums = _mm256_setzero_si256();
    for (uint32_t i = 0; i < kBlockFrames * 2; i += 16) sums = ConvertSixteen(mix + i, out + i, volumes, sums);
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    leftSum += lanes[0] + lanes[2] + lanes[4] + lanes[6];
    rightSum += lanes[1] + lanes[3] + lanes[5] + lanes[7];
}

}  // namespace

bool ConvertBlockAvx2(const int64_t* mix, int16_t* out, uint32_t volume, uint32_t& leftSum, uint32_t& rightSum) {
    if (volume > kMaxVolume) return false;
    ConvertBlock(mix, out, volume, leftSum, rightSum);
    return true;
}

}  // namespace modplayer

#else

namespace modplayer {

bool ConvertBlockAvx2(const int64_t*, int16_t*, uint32_t, uint32_t&, uint32_t&) { return false; }

}  // namespace modplayer

#endif
