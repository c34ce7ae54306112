#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "mix/render.h"
#include "playback_fixtures.h"

using namespace modplayer;

namespace {

// ---- Conversion ---------------------------------------------------------------

struct ConversionCase {
    int64_t mixValue;
    uint32_t volume;
    int16_t sample;
};

class RenderConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(RenderConversion, RoundsHalvesUpSaturatesAndScales) {
    const ConversionCase c = GetParam();
    EXPECT_EQ(ConvertSample(c.mixValue, c.volume), c.sample) << c.mixValue;
}

constexpr int64_t kFullScale = int64_t{16320} * 32767;

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderConversion,
    ::testing::Values(ConversionCase{0, 32768, 0}, ConversionCase{8159, 32768, 0}, ConversionCase{8160, 32768, 1},
                      ConversionCase{-8159, 32768, 0}, ConversionCase{-8160, 32768, -1},
                      ConversionCase{16320 + 8159, 32768, 1}, ConversionCase{16320 + 8160, 32768, 2},
                      ConversionCase{kFullScale - 8161, 32768, 32766}, ConversionCase{kFullScale - 8160, 32768, 32767},
                      ConversionCase{-(kFullScale - 8160), 32768, -32767}, ConversionCase{INT32_MIN, 32768, -32767},
                      ConversionCase{INT32_MAX, 32768, 32767},
                      // Sums beyond 32 bits saturate instead of wrapping.
                      ConversionCase{int64_t{1} << 40, 32768, 32767},
                      ConversionCase{-(int64_t{1} << 40), 32768, -32767}, ConversionCase{INT64_MIN, 32768, -32767},
                      ConversionCase{INT64_MAX, 32768, 32767}, ConversionCase{kFullScale, 1, 0},
                      ConversionCase{-kFullScale, 1, 0}, ConversionCase{kFullScale, 16384, 16383},
                      ConversionCase{16320 * 1000, 26029, 794}));

// The block conversion may take a faster path than ConvertSample, one value
// at a time; both must agree on every value, at every volume the player sets.
// The block holds the rounding and saturation edges of both signs, the
// extremes of the 64-bit sums, and a spread of values in between.
class RenderBlockConversion : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RenderBlockConversion, MatchesTheConversionOfOneValue) {
    const uint32_t volume = GetParam();
    std::vector<int64_t> values = {0, INT64_MIN, INT64_MAX, INT64_MIN + 1, INT32_MIN, INT32_MAX};
    for (int64_t edge : {int64_t{8160}, 16320 + int64_t{8160}, kFullScale - 8160, kFullScale + 8160})
        for (int64_t offset = -2; offset <= 1; ++offset) {
            values.push_back(edge + offset);
            values.push_back(-(edge + offset));
        }
    uint64_t spread = 1;
    while (values.size() < kBlockFrames * 2) {
        spread = spread * 6364136223846793005ull + 1442695040888963407ull;
        values.push_back(static_cast<int64_t>(spread) >> (spread % 40 + 24));
    }
    for (bool vectorLoops : {true, false}) {
        SCOPED_TRACE(vectorLoops ? "vector loops where the processor has them" : "plain loops");
        auto mix = std::make_unique<MixState>();
        mix->settings = MakeMixSettings(48000, Interpolation::linear);
        mix->settings.vectorLoops = mix->settings.vectorLoops && vectorLoops;
        std::copy(values.begin(), values.end(), mix->buffer);
        std::vector<int16_t> out(kBlockFrames * 2);
        uint32_t leftSum = 0;
        uint32_t rightSum = 0;
        ConvertMix(*mix, kBlockFrames, {volume, 100}, out.data(), leftSum, rightSum);
        uint32_t left = 0;
        uint32_t right = 0;
        for (uint32_t i = 0; i < kBlockFrames * 2; ++i) {
            const int16_t expected = ConvertSample(values[i], volume);
            ASSERT_EQ(out[i], expected) << values[i];
            (i % 2 == 0 ? left : right) += static_cast<uint32_t>(std::abs(expected));
        }
        EXPECT_EQ(leftSum, left);
        EXPECT_EQ(rightSum, right);
    }
}

// Above unity (a gain) only the plain loop converts, and clips.
INSTANTIATE_TEST_SUITE_P(Volumes, RenderBlockConversion,
                         ::testing::Values(32768u, 26029u, 16384u, 33u, 1u, 65381u, 130452u));

// A gain above unity scales the rounded value and clips at full scale.
TEST(RenderGain, AboveUnityAmplifiesAndClips) {
    EXPECT_EQ(ConvertSample(16320 * 1000, 65536), 2000);
    EXPECT_EQ(ConvertSample(-16320 * 1000, 65536), -2000);
    EXPECT_EQ(ConvertSample(16320 * 20000, 65536), 32767);
    EXPECT_EQ(ConvertSample(-16320 * 20000, 130452), -32767);
}

std::unique_ptr<MixState> MixOf(std::vector<int64_t> values) {
    auto mix = std::make_unique<MixState>();
    mix->settings = MakeMixSettings(48000, Interpolation::linear);
    std::copy(values.begin(), values.end(), mix->buffer);
    return mix;
}

// Separation draws left and right towards their middle: none at 100 %, all
// the way (equal channels) at 0.
TEST(RenderSeparation, DrawsTheSidesTogether) {
    const struct {
        uint32_t separation;
        int16_t left, right;
    } cases[] = {{100, 1000, -200}, {0, 400, 400}, {50, 700, 100}};
    for (const auto& c : cases) {
        auto mix = MixOf({16320 * 1000, -16320 * 200});
        int16_t out[2];
        uint32_t left = 0, right = 0;
        ConvertMix(*mix, 1, {32768, c.separation}, out, left, right);
        EXPECT_EQ(out[0], c.left) << c.separation << " %";
        EXPECT_EQ(out[1], c.right) << c.separation << " %";
    }
}

}  // namespace
