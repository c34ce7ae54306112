#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "play/player_state.h"
#include "playback_fixtures.h"
#include "output/player_reset.h"
#include "mix/render.h"

using namespace modplayer;

namespace {

class Render : public ::testing::Test {
protected:
    void TearDown() override { modplayer::ResetPlayer(); }
};

// A note on channel 0 from the first row on; `speed` 1 moves one row per tick.
xmw::ModuleDef SoundingModule(uint16_t speed = 6, uint16_t bpm = 125) {
    xmw::PatternDef pattern = fixtures::Pattern(64);
    pattern.at(0, 0, 1) = {fixtures::kNoteC4, 1, 0, 0, 0};
    return fixtures::Module(1, {pattern}, speed, bpm);
}

bool BlockIsSilent(const int16_t* frames) {
    for (int i = 0; i < MOD_BLOCK_FRAMES * 2; ++i)
        if (frames[i] != 0) return false;
    return true;
}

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

TEST_F(Render, LevelsOfABlockGoIntoTheNextEntry) {
    for (uint32_t i = 0; i < kBlockFrames; ++i) {
        MixBuffer[2 * i] = (i % 2 ? -1000 : 1000) * int64_t{16320};
        MixBuffer[2 * i + 1] = 0;
    }
    outputVolume = 32768;
    for (uint32_t block : {3u, 15u}) {
        renderBlock = block;
        ConvertAndRecordLevels();
        const uint32_t next = (block + 1) % kRingBlocks;
        EXPECT_EQ(renderBlock, next);
        EXPECT_EQ(BlockInfo.entries[next].levels, 0x03E80000u);
        const int16_t* out = RingBuffer + block * kBlockFrames * 2;
        EXPECT_EQ(out[0], 1000);
        EXPECT_EQ(out[2], -1000);
        EXPECT_EQ(out[3], 0);
    }
    ModStop();
    EXPECT_EQ(BlockInfo.entries[0].levels, 0u);
}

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
    std::copy(values.begin(), values.end(), MixBuffer);
    outputVolume = volume;
    renderBlock = 0;
    ConvertAndRecordLevels();
    uint32_t left = 0;
    uint32_t right = 0;
    for (uint32_t i = 0; i < kBlockFrames * 2; ++i) {
        const int16_t expected = ConvertSample(values[i], volume);
        ASSERT_EQ(RingBuffer[i], expected) << values[i];
        (i % 2 == 0 ? left : right) += static_cast<uint32_t>(std::abs(expected));
    }
    EXPECT_EQ(BlockInfo.entries[1].levels, ((left / kBlockFrames) << 16) | (right / kBlockFrames));
    ModStop();
    ModSetVolume(25);
}

INSTANTIATE_TEST_SUITE_P(Volumes, RenderBlockConversion, ::testing::Values(32768u, 26029u, 16384u, 33u, 1u));

// ---- Blocks -------------------------------------------------------------------

TEST_F(Render, TimeDropsTheRemainderOfEveryPiece) {
    ASSERT_TRUE(fixtures::Start(SoundingModule()));
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 1; block <= 75; ++block) {
        EXPECT_EQ(ModRenderBlock(frames), uint32_t{MOD_BLOCK_FRAMES});
        if (block == 16) {
            EXPECT_EQ(ModGetTime(), 331u);
        }
    }
    EXPECT_EQ(ModGetTime(), 1550u);
}

TEST_F(Render, AfterSixteenBlocksEntryZeroHoldsTheLevelsOfBlockFifteen) {
    ASSERT_TRUE(fixtures::Start(SoundingModule(1)));
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < 16; ++block) ModRenderBlock(frames);
    uint32_t left = 0;
    uint32_t right = 0;
    for (int i = 0; i < MOD_BLOCK_FRAMES; ++i) {
        left += static_cast<uint32_t>(std::abs(frames[2 * i]));
        right += static_cast<uint32_t>(std::abs(frames[2 * i + 1]));
    }
    ASSERT_GT(left, 0u);
    EXPECT_EQ(renderBlock, 0u);
    EXPECT_EQ(BlockInfo.entries[0].levels, ((left / 1024) << 16) | (right / 1024));
    EXPECT_EQ(ModGetLevels(), BlockInfo.entries[15].levels);
    // One row per 960-frame tick: block 0 ends in row 1, block 15 in row 17.
    EXPECT_EQ(BlockInfo.entries[0].songPosition, 1u);
    EXPECT_EQ(ModGetPosition(), 17u);
}

TEST_F(Render, PausedBlocksAreSilentAndHoldTimeAndPosition) {
    ASSERT_TRUE(fixtures::Start(SoundingModule(1)));
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < 4; ++block) ModRenderBlock(frames);
    const uint32_t time = ModGetTime();
    const uint32_t position = ModGetPosition();
    const int32_t samplesLeft = song.samplesLeft;
    ModPause();
    for (int block = 4; block < 7; ++block) {
        EXPECT_EQ(ModRenderBlock(frames), uint32_t{MOD_BLOCK_FRAMES});
        EXPECT_TRUE(BlockIsSilent(frames));
        EXPECT_EQ(BlockInfo.entries[block + 1].levels, 0u);
    }
    EXPECT_EQ(ModGetTime(), time);
    EXPECT_EQ(ModGetPosition(), position);
    EXPECT_EQ(song.samplesLeft, samplesLeft);
    ModResume();
    ModRenderBlock(frames);
    EXPECT_FALSE(BlockIsSilent(frames));
    EXPECT_GT(ModGetTime(), time);
    EXPECT_GT(ModGetPosition(), position);
}

TEST_F(Render, StartingSuspendedRendersSilenceAndTheSongWaits) {
    ASSERT_TRUE(fixtures::Start(SoundingModule(1), mfSuspended));
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < 16; ++block) {
        ModRenderBlock(frames);
        EXPECT_TRUE(BlockIsSilent(frames));
    }
    EXPECT_EQ(ModGetTime(), 0u);
    EXPECT_EQ(ModGetPosition(), 0u);
    EXPECT_EQ(ModGetLevels(), 0u);
    ModResume();
    ModRenderBlock(frames);
    EXPECT_FALSE(BlockIsSilent(frames));
    EXPECT_EQ(ModGetPosition(), 1u);
}

struct VolumeCase {
    uint32_t index;
    uint32_t gain;
};

class RenderVolume : public Render, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(RenderVolume, IndexPicksTheGainAndAboveTwentyFiveIsUnity) {
    ModSetVolume(GetParam().index);
    EXPECT_EQ(outputVolume, GetParam().gain);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderVolume,
                         ::testing::Values(VolumeCase{0, 1}, VolumeCase{1, 130}, VolumeCase{13, 2068},
                                           VolumeCase{24, 26029}, VolumeCase{25, 32768}, VolumeCase{26, 32768},
                                           VolumeCase{0xFFFFFFFF, 32768}));

TEST_F(Render, LowestVolumeSilencesAndSurvivesAStop) {
    ModSetVolume(0);
    ASSERT_TRUE(fixtures::Start(SoundingModule()));
    EXPECT_EQ(outputVolume, 1u);
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < 4; ++block) {
        ModRenderBlock(frames);
        EXPECT_TRUE(BlockIsSilent(frames));
    }
}

TEST_F(Render, UnsetVolumeStartsAtUnity) {
    outputVolume = 0;
    ASSERT_TRUE(fixtures::Start(SoundingModule()));
    EXPECT_EQ(outputVolume, 32768u);
}

}  // namespace
