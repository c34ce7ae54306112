/*
 * Tests the classic C-style interface offline, on the one default player that every Mod* call
 * shares. Each test builds a small module in memory, starts it with fixtures::StartClassic or
 * ModRenderStart, then pulls blocks of MOD_BLOCK_FRAMES (1024) interleaved stereo frames with
 * ModRenderBlock. It checks the returned frame counts, silence, time, position, title and levels,
 * and reads the player's play and output state through Classic(). The ring of per-block entries in
 * output.blockInfo ties blocks to what the getters report.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "output/default_player.h"
#include "play/sequencer.h"
#include "playback_fixtures.h"

using namespace modplayer;

namespace {

// The classic interface on its default player, rendering offline.
class Offline : public ::testing::Test {
protected:
    // The default player is global, so without this reset the volume, song and ring position of
    // one test would carry into the next.
    void TearDown() override { fixtures::ResetDefaultPlayer(); }
};

// Returns the same object the Mod* functions act on, so tests can inspect play and output state
// directly.
ModPlayer& Classic() { return DefaultPlayer(); }

// Four rows of two ticks with a note: 8 x 960 = 7680 frames, 7.5 blocks.
xmw::ModuleDef ShortModule() {
    // Frames per tick come out as 120000 / bpm in these tests: 960 at 125 bpm, 800 at 150. So 4
    // rows of 2 ticks at 125 bpm give 7680 frames.
    xmw::PatternDef pattern = fixtures::Pattern(4);
    pattern.at(0, 0, 1) = {fixtures::kNoteC4, 1, 0, 0, 0};
    xmw::ModuleDef module = fixtures::Module(1, {pattern}, 2);
    module.title = "short one";
    return module;
}

// Concatenates count whole buffers and ignores the frame count each call returns, so the blocks
// after a song's end are included as ModRenderBlock left them.
std::vector<int16_t> RenderBlocks(int count) {
    std::vector<int16_t> all;
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < count; ++block) {
        ModRenderBlock(frames);
        all.insert(all.end(), frames, frames + MOD_BLOCK_FRAMES * 2);
    }
    return all;
}

void ExpectIdle() {
    EXPECT_EQ(ModGetLevels(), 0u);
    EXPECT_EQ(ModGetPosition(), 0u);
    EXPECT_EQ(ModGetTime(), 0u);
    EXPECT_STREQ(ModGetTitle(), "");
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    // Filling with 0x55 first means a zero in frames[0] proves the idle render wrote silence, and
    // not that the buffer was left untouched.
    std::memset(frames, 0x55, sizeof frames);
    EXPECT_EQ(ModRenderBlock(frames), 0u);
    EXPECT_EQ(frames[0], 0);
}

TEST_F(Offline, GettersAreZeroBeforeStartAndAfterStop) {
    // Stopping before anything has started must be harmless and leave the player idle.
    ModStop();
    ExpectIdle();
    ASSERT_TRUE(fixtures::StartClassic(ShortModule()));
    EXPECT_STREQ(ModGetTitle(), "short one");
    RenderBlocks(3);
    EXPECT_NE(ModGetTime(), 0u);
    EXPECT_NE(ModGetLevels(), 0u);
    ModStop();
    ExpectIdle();
    // Stopping also rewinds the ring's write index to its first entry.
    EXPECT_EQ(Classic().output.renderBlock, 0u);
}

TEST_F(Offline, ModuleThatFailsToLoadLeavesThePlayerIdle) {
    const char junk[] = "this is not a module at all, not even close to one";
    // Both unreadable bytes and a null pointer return 0 without leaving a half-loaded song behind.
    EXPECT_EQ(ModRenderStart(junk, sizeof junk, mfMemory), 0);
    ExpectIdle();
    EXPECT_EQ(ModRenderStart(nullptr, 0, mfMemory), 0);
    ExpectIdle();
}

TEST_F(Offline, NoLoopSongEndsInsideItsLastBlockWithSilenceAfterIt) {
    ASSERT_TRUE(fixtures::StartClassic(ShortModule(), mfNoLoop));
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < 7; ++block) ASSERT_EQ(ModRenderBlock(frames), uint32_t{MOD_BLOCK_FRAMES});
    // 7680 frames are 7 full blocks (7168) plus 512 frames in the eighth. The rest of that block
    // must be zeros.
    EXPECT_EQ(ModRenderBlock(frames), 512u);
    bool soundBefore = false;
    for (int i = 0; i < 512 * 2; ++i) soundBefore |= frames[i] != 0;
    EXPECT_TRUE(soundBefore) << "the last row is heard";
    for (int i = 512 * 2; i < MOD_BLOCK_FRAMES * 2; ++i) ASSERT_EQ(frames[i], 0) << i;
    // Position packs the order in the high 16 bits and the row in the low 16, so 3 is order 0, row
    // 3.
    EXPECT_EQ(ModGetPosition(), 3u) << "ends on the last row played";
    EXPECT_TRUE(Classic().play.songEnded);
    EXPECT_EQ(ModRenderBlock(frames), 0u);
    // The ended call above did not advance the ring, which stays at 8 blocks written.
    EXPECT_EQ(Classic().output.renderBlock, 8u) << "nothing rendered once ended";
}

struct SongLengthCase {
    uint16_t bpm;
    uint8_t tempoOnRow2;  // effect F parameter, 0 for none
    uint32_t frames;
};

class OfflineSongLength : public Offline, public ::testing::WithParamInterface<SongLengthCase> {};

// Four rows of two ticks; a tempo change lengthens the very tick it is on.
TEST_P(OfflineSongLength, TicksLastSamplesPerTickAsSetOnThem) {
    xmw::ModuleDef module = ShortModule();
    module.bpm = GetParam().bpm;
    // Effect F with 0x20 sets 32 bpm, which is 3750 frames a tick. Rows 0 and 1 take 4 ticks of
    // 800 frames, and row 2's first tick already takes 3750. The bpm 0 case expects 120000 frames
    // a tick, what bpm 1 would give.
    if (GetParam().tempoOnRow2 != 0)
        module.patterns[0].at(2, 0, 1) = {0, 0, 0, xm::Effect::speedOrTempo, GetParam().tempoOnRow2};
    ASSERT_TRUE(fixtures::StartClassic(module, mfNoLoop));
    uint32_t frames = 0;
    int16_t block[MOD_BLOCK_FRAMES * 2];
    // The longest case is 960000 frames, 938 blocks. Blocks after the end return 0, so extra calls
    // add nothing.
    for (int i = 0; i < 1000; ++i) frames += ModRenderBlock(block);
    EXPECT_EQ(frames, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, OfflineSongLength,
                         ::testing::Values(SongLengthCase{125, 0, 8 * 960}, SongLengthCase{150, 0, 8 * 800},
                                           SongLengthCase{150, 0x20, 4 * 800 + 4 * 3750},
                                           SongLengthCase{0, 0, 8 * 120000}));

TEST_F(Offline, LoopingSongRunsOnPastItsEnd) {
    ASSERT_TRUE(fixtures::StartClassic(ShortModule()));
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    // 20 blocks are well past the 7.5 of one pass, and every block is still full.
    for (int block = 0; block < 20; ++block) ASSERT_EQ(ModRenderBlock(frames), uint32_t{MOD_BLOCK_FRAMES});
}

TEST_F(Offline, FileAndMemoryGiveTheSameSound) {
    xmw::ModuleDef module = ShortModule();
    // The vibrato gives the comparison more than one plain note to match.
    module.patterns[0].at(1, 0, 1) = {fixtures::kNoteC4 + 7, 1, 0x30, xm::Effect::vibrato, 0x48};
    const std::vector<uint8_t> bytes = xmw::WriteXm(module);
    // The process id keeps concurrent runs from writing the same temporary file.
    const std::string path = ::testing::TempDir() + "offline_same_sound_" + std::to_string(getpid()) + ".xm";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    ASSERT_EQ(ModRenderStart(bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory), 1);
    const std::vector<int16_t> fromMemory = RenderBlocks(12);
    // With mfFile the first argument is a path and the length is passed as 0.
    ASSERT_EQ(ModRenderStart(path.c_str(), 0, mfFile), 1);
    const std::vector<int16_t> fromFile = RenderBlocks(12);
    EXPECT_EQ(fromMemory, fromFile);
    std::remove(path.c_str());
}

TEST_F(Offline, RestartingRendersTheSameAgain) {
    ASSERT_TRUE(fixtures::StartClassic(ShortModule()));
    const std::vector<int16_t> first = RenderBlocks(10);
    ASSERT_TRUE(fixtures::StartClassic(ShortModule()));
    // Starting again must reset all playback and mixing state, or the second render would differ.
    EXPECT_EQ(RenderBlocks(10), first);
}

// Order 1 ends with a jump back to order 0: 8 rows of one tick in one pass.
xmw::ModuleDef LoopsByJump() {
    // Two orders of 4 one-tick rows make 8 ticks of 960 frames, 7680 in one pass.
    xmw::PatternDef second = fixtures::Pattern(4);
    second.at(3, 0, 1) = {0, 0, 0, xm::Effect::positionJump, 0};
    return fixtures::Module(1, {fixtures::Pattern(4), second}, 1);
}

TEST_F(Offline, OnePassEndsInsideABlockWithItsTrueFrameCount) {
    ASSERT_TRUE(fixtures::StartClassic(LoopsByJump()));
    // Set after the start, since the test expects StartClassic to leave this flag false.
    Classic().play.endAfterOnePass = true;
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < 7; ++block) ASSERT_EQ(ModRenderBlock(frames), uint32_t{MOD_BLOCK_FRAMES});
    EXPECT_EQ(ModRenderBlock(frames), 8u * 960 - 7 * 1024);
    // The pass ends on order 1, row 3, the row holding the jump.
    EXPECT_EQ(ModGetPosition(), (1u << 16) | 3u);
    EXPECT_EQ(ModRenderBlock(frames), 0u);
}

TEST_F(Offline, PlaybackIgnoresThePassRecord) {
    ASSERT_TRUE(fixtures::StartClassic(LoopsByJump()));
    EXPECT_FALSE(Classic().play.endAfterOnePass);
    int ticks = 0;
    while (ticks < 100 && AdvanceTick(Classic().play)) ++ticks;
    EXPECT_EQ(ticks, 100);
}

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

// Each block's levels go into the entry of the block after it, where the
// getters find them when that block sounds.
TEST_F(Offline, LevelsOfABlockGoIntoTheNextEntry) {
    ASSERT_TRUE(fixtures::StartClassic(SoundingModule(1)));
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (uint32_t block = 0; block < 16; ++block) {
        ModRenderBlock(frames);
        uint32_t left = 0;
        uint32_t right = 0;
        for (int i = 0; i < MOD_BLOCK_FRAMES; ++i) {
            left += static_cast<uint32_t>(std::abs(frames[2 * i]));
            right += static_cast<uint32_t>(std::abs(frames[2 * i + 1]));
        }
        // The ring wraps, so each block's levels land one entry ahead of its own.
        const uint32_t next = (block + 1) % kRingBlocks;
        EXPECT_EQ(Classic().output.renderBlock, next);
        // Levels pack the left sum of absolute samples divided by 1024 into the high half and the
        // right into the low half. With 1024 frames a block, that is each side's mean absolute
        // value.
        EXPECT_EQ(Classic().output.blockInfo.entries[next].levels, ((left / 1024) << 16) | (right / 1024)) << block;
    }
    ModStop();
    // ModStop clears the stored levels as well as the song.
    EXPECT_EQ(Classic().output.blockInfo.entries[0].levels, 0u);
}

// ---- Blocks -------------------------------------------------------------------

TEST_F(Offline, TimeDropsTheRemainderOfEveryPiece) {
    ASSERT_TRUE(fixtures::StartClassic(SoundingModule()));
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 1; block <= 75; ++block) {
        EXPECT_EQ(ModRenderBlock(frames), uint32_t{MOD_BLOCK_FRAMES});
        if (block == 16) {
            // The expected milliseconds are below what the whole frame count would give, because
            // each piece's time is truncated before it is added.
            EXPECT_EQ(ModGetTime(), 331u);
        }
    }
    EXPECT_EQ(ModGetTime(), 1550u);
}

TEST_F(Offline, AfterSixteenBlocksEntryZeroHoldsTheLevelsOfBlockFifteen) {
    ASSERT_TRUE(fixtures::StartClassic(SoundingModule(1)));
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < 16; ++block) ModRenderBlock(frames);
    uint32_t left = 0;
    uint32_t right = 0;
    for (int i = 0; i < MOD_BLOCK_FRAMES; ++i) {
        left += static_cast<uint32_t>(std::abs(frames[2 * i]));
        right += static_cast<uint32_t>(std::abs(frames[2 * i + 1]));
    }
    ASSERT_GT(left, 0u);
    EXPECT_EQ(Classic().output.renderBlock, 0u);
    // Levels and position are stored differently. Entry 0 now holds block 15's levels but keeps
    // block 0's position.
    EXPECT_EQ(Classic().output.blockInfo.entries[0].levels, ((left / 1024) << 16) | (right / 1024));
    // The getters read the entry of the last block rendered, whose levels came from the block
    // before it.
    EXPECT_EQ(ModGetLevels(), Classic().output.blockInfo.entries[15].levels);
    // One row per 960-frame tick: block 0 ends in row 1, block 15 in row 17.
    EXPECT_EQ(Classic().output.blockInfo.entries[0].songPosition, 1u);
    EXPECT_EQ(ModGetPosition(), 17u);
}

TEST_F(Offline, PausedBlocksAreSilentAndHoldTimeAndPosition) {
    ASSERT_TRUE(fixtures::StartClassic(SoundingModule(1)));
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < 4; ++block) ModRenderBlock(frames);
    const uint32_t time = ModGetTime();
    const uint32_t position = ModGetPosition();
    const int32_t samplesLeft = Classic().play.samplesLeft;
    ModPause();
    for (int block = 4; block < 7; ++block) {
        EXPECT_EQ(ModRenderBlock(frames), uint32_t{MOD_BLOCK_FRAMES});
        EXPECT_TRUE(BlockIsSilent(frames));
        // Each paused block still writes zero levels into the next entry.
        EXPECT_EQ(Classic().output.blockInfo.entries[block + 1].levels, 0u);
    }
    EXPECT_EQ(ModGetTime(), time);
    EXPECT_EQ(ModGetPosition(), position);
    // An unchanged samplesLeft shows the sequencer did not run while paused.
    EXPECT_EQ(Classic().play.samplesLeft, samplesLeft);
    ModResume();
    ModRenderBlock(frames);
    EXPECT_FALSE(BlockIsSilent(frames));
    EXPECT_GT(ModGetTime(), time);
    EXPECT_GT(ModGetPosition(), position);
}

TEST_F(Offline, StartingSuspendedRendersSilenceAndTheSongWaits) {
    ASSERT_TRUE(fixtures::StartClassic(SoundingModule(1), mfSuspended));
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
    // The first block after resuming spans 1024 frames, past the first 960-frame tick, so it ends
    // in row 1.
    EXPECT_EQ(ModGetPosition(), 1u);
}

struct VolumeCase {
    uint32_t index;
    uint32_t gain;
};

class RenderVolume : public Offline, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(RenderVolume, IndexPicksTheGainAndAboveTwentyFiveIsUnity) {
    ModSetVolume(GetParam().index);
    // Index 0 maps to gain 1 rather than 0, and every index from 25 up, even 0xFFFFFFFF, clamps to
    // unity, 32768.
    EXPECT_EQ(Classic().output.volume, GetParam().gain);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderVolume,
                         ::testing::Values(VolumeCase{0, 1}, VolumeCase{1, 130}, VolumeCase{13, 2068},
                                           VolumeCase{24, 26029}, VolumeCase{25, 32768}, VolumeCase{26, 32768},
                                           VolumeCase{0xFFFFFFFF, 32768}));

TEST_F(Offline, LowestVolumeSilencesAndSurvivesAStop) {
    ModSetVolume(0);
    ASSERT_TRUE(fixtures::StartClassic(SoundingModule()));
    // The volume set before the start is kept through it.
    EXPECT_EQ(Classic().output.volume, 1u);
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < 4; ++block) {
        ModRenderBlock(frames);
        // At gain 1 the conversion rounds every mixed value to 0, so the blocks are silent.
        EXPECT_TRUE(BlockIsSilent(frames));
    }
}

TEST_F(Offline, UnsetVolumeStartsAtUnity) {
    // A volume of 0 counts as unset, and starting a song replaces it with unity.
    Classic().output.volume = 0;
    ASSERT_TRUE(fixtures::StartClassic(SoundingModule()));
    EXPECT_EQ(Classic().output.volume, 32768u);
}

}  // namespace
