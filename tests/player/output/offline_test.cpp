/*
 * Drives the offline renderer end to end: each test starts a module built with the fixtures (or
 * passes raw bytes), pulls stereo blocks of MOD_BLOCK_FRAMES frames with ModRenderBlock, and
 * checks frame counts, sample values and the getters. Player state is global, so TearDown stops
 * playback after every test and ExpectIdle checks what a stopped player reports. The end-of-song
 * tests rest on ShortModule's length: 8 ticks of 960 frames, 7680 frames, which is 7 full blocks
 * of 1024 and 512 frames of an eighth.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "play/one_pass.h"
#include "play/player_state.h"
#include "playback_fixtures.h"
#include "mix/render.h"

using namespace modplayer;

namespace {

class Offline : public ::testing::Test {
protected:
    // Stops after every test, so no test starts with the previous test's song still loaded in the
    // global player.
    void TearDown() override { ModStop(); }
};

// Four rows of two ticks with a note: 8 x 960 = 7680 frames, 7.5 blocks.
xmw::ModuleDef ShortModule() {
    xmw::PatternDef pattern = fixtures::Pattern(4);
    pattern.at(0, 0, 1) = {fixtures::kNoteC4, 1, 0, 0, 0};
    xmw::ModuleDef module = fixtures::Module(1, {pattern}, 2);
    module.title = "short one";
    return module;
}

// Renders `count` whole blocks back to back and returns their interleaved frames, two int16_t
// values per frame, ignoring the frame count each call returns.
std::vector<int16_t> RenderBlocks(int count) {
    std::vector<int16_t> all;
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < count; ++block) {
        ModRenderBlock(frames);
        all.insert(all.end(), frames, frames + MOD_BLOCK_FRAMES * 2);
    }
    return all;
}

// Checks every getter a stopped or failed player exposes, then renders one block into a buffer
// filled with 0x55 bytes. A return of 0 with frames[0] now 0 shows the idle renderer writes
// silence rather than leaving the buffer as it was.
void ExpectIdle() {
    EXPECT_EQ(ModGetLevels(), 0u);
    EXPECT_EQ(ModGetPosition(), 0u);
    EXPECT_EQ(ModGetTime(), 0u);
    EXPECT_STREQ(ModGetTitle(), "");
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    std::memset(frames, 0x55, sizeof frames);
    EXPECT_EQ(ModRenderBlock(frames), 0u);
    EXPECT_EQ(frames[0], 0);
}

TEST_F(Offline, GettersAreZeroBeforeStartAndAfterStop) {
    ModStop();
    ExpectIdle();
    // Three blocks are enough to move the time and produce nonzero levels, because the note sits
    // on the first row.
    ASSERT_TRUE(fixtures::Start(ShortModule()));
    EXPECT_STREQ(ModGetTitle(), "short one");
    RenderBlocks(3);
    EXPECT_NE(ModGetTime(), 0u);
    EXPECT_NE(ModGetLevels(), 0u);
    ModStop();
    ExpectIdle();
    // renderBlock is expected to count blocks rendered since the start, so stopping must reset it
    // to zero.
    EXPECT_EQ(renderBlock, 0u);
}

TEST_F(Offline, ModuleThatFailsToLoadLeavesThePlayerIdle) {
    const char junk[] = "this is not a module at all, not even close to one";
    // Neither a buffer that is not a module nor a null pointer of length 0 may start playback;
    // both must return 0 and leave the same idle state as a stop.
    EXPECT_EQ(ModRenderStart(junk, sizeof junk, mfMemory), 0);
    ExpectIdle();
    EXPECT_EQ(ModRenderStart(nullptr, 0, mfMemory), 0);
    ExpectIdle();
}

TEST_F(Offline, NoLoopSongEndsInsideItsLastBlockWithSilenceAfterIt) {
    ASSERT_TRUE(fixtures::Start(ShortModule(), mfNoLoop));
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    // 7 blocks of 1024 frames are 7168 of the song's 7680 frames, so each must come back full.
    for (int block = 0; block < 7; ++block) ASSERT_EQ(ModRenderBlock(frames), uint32_t{MOD_BLOCK_FRAMES});
    // The last 7680 - 7168 = 512 frames of the song end inside the eighth block.
    EXPECT_EQ(ModRenderBlock(frames), 512u);
    bool soundBefore = false;
    for (int i = 0; i < 512 * 2; ++i) soundBefore |= frames[i] != 0;
    EXPECT_TRUE(soundBefore) << "the last row is heard";
    // Past the song's end the rest of the block is filled with zeros, from interleaved index 512 *
    // 2 up.
    for (int i = 512 * 2; i < MOD_BLOCK_FRAMES * 2; ++i) ASSERT_EQ(frames[i], 0) << i;
    EXPECT_EQ(ModGetPosition(), 3u) << "ends on the last row played";
    EXPECT_TRUE(songEnded);
    // Once songEnded is set, a further call renders nothing and does not count as a block.
    EXPECT_EQ(ModRenderBlock(frames), 0u);
    EXPECT_EQ(renderBlock, 8u) << "nothing rendered once ended";
}

struct SongLengthCase {
    uint16_t bpm;
    uint8_t tempoOnRow2;  // effect F parameter, 0 for none
    uint32_t frames;
};

// Runs the song-length check once for each SongLengthCase in INSTANTIATE_TEST_SUITE_P.
class OfflineSongLength : public Offline, public ::testing::WithParamInterface<SongLengthCase> {};

// Four rows of two ticks; a tempo change lengthens the very tick it is on.
TEST_P(OfflineSongLength, TicksLastSamplesPerTickAsSetOnThem) {
    xmw::ModuleDef module = ShortModule();
    module.bpm = GetParam().bpm;
    // The Fxx cell goes on row 2, the third row, so its tempo governs the last four ticks.
    if (GetParam().tempoOnRow2 != 0)
        module.patterns[0].at(2, 0, 1) = {0, 0, 0, xm::Effect::speedOrTempo, GetParam().tempoOnRow2};
    ASSERT_TRUE(fixtures::Start(module, mfNoLoop));
    uint32_t frames = 0;
    int16_t block[MOD_BLOCK_FRAMES * 2];
    // 1000 blocks cover the longest case: 8 * 120000 = 960000 frames, about 938 blocks of 1024,
    // and a no-loop song returns 0 frames once ended.
    for (int i = 0; i < 1000; ++i) frames += ModRenderBlock(block);
    EXPECT_EQ(frames, GetParam().frames);
}

// Cases: 125 bpm gives 960 frames a tick and 150 bpm 800. F20 sets tempo 32 (3750 frames), so rows
// 0 and 1 take 4 * 800 and rows 2 and 3, from the very tick of the change, 4 * 3750. A bpm of 0
// gives 120000 frames a tick.
INSTANTIATE_TEST_SUITE_P(Cases, OfflineSongLength,
                         ::testing::Values(SongLengthCase{125, 0, 8 * 960}, SongLengthCase{150, 0, 8 * 800},
                                           SongLengthCase{150, 0x20, 4 * 800 + 4 * 3750},
                                           SongLengthCase{0, 0, 8 * 120000}));

// 20 blocks run well past the 7.5 blocks of one pass; without mfNoLoop every block stays full.
TEST_F(Offline, LoopingSongRunsOnPastItsEnd) {
    ASSERT_TRUE(fixtures::Start(ShortModule()));
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < 20; ++block) ASSERT_EQ(ModRenderBlock(frames), uint32_t{MOD_BLOCK_FRAMES});
}

TEST_F(Offline, FileAndMemoryGiveTheSameSound) {
    xmw::ModuleDef module = ShortModule();
    // Row 1 gains a second note with a volume-column value and a vibrato, so the compared sound is
    // more than a single steady note.
    module.patterns[0].at(1, 0, 1) = {fixtures::kNoteC4 + 7, 1, 0x30, xm::Effect::vibrato, 0x48};
    const std::vector<uint8_t> bytes = xmw::WriteXm(module);
    // The process id in the file name keeps test runs in parallel from sharing one temporary file.
    const std::string path = ::testing::TempDir() + "offline_same_sound_" + std::to_string(getpid()) + ".xm";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    ASSERT_EQ(ModRenderStart(bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory), 1);
    const std::vector<int16_t> fromMemory = RenderBlocks(12);
    // With mfFile the first argument is a path and the length is passed as 0; the rendering must
    // match the in-memory copy sample for sample.
    ASSERT_EQ(ModRenderStart(path.c_str(), 0, mfFile), 1);
    const std::vector<int16_t> fromFile = RenderBlocks(12);
    EXPECT_EQ(fromMemory, fromFile);
    std::remove(path.c_str());
}

TEST_F(Offline, RestartingRendersTheSameAgain) {
    ASSERT_TRUE(fixtures::Start(ShortModule()));
    const std::vector<int16_t> first = RenderBlocks(10);
    // Starting again without a stop must reset all playback state, so the first ten blocks repeat
    // exactly.
    ASSERT_TRUE(fixtures::Start(ShortModule()));
    EXPECT_EQ(RenderBlocks(10), first);
}

// Order 1 ends with a jump back to order 0: 8 rows of one tick in one pass.
xmw::ModuleDef LoopsByJump() {
    xmw::PatternDef second = fixtures::Pattern(4);
    second.at(3, 0, 1) = {0, 0, 0, xm::Effect::positionJump, 0};
    return fixtures::Module(1, {fixtures::Pattern(4), second}, 1);
}

TEST_F(Offline, OnePassEndsInsideABlockWithItsTrueFrameCount) {
    ASSERT_TRUE(fixtures::Start(LoopsByJump()));
    // Set after Start, because a start leaves endAfterOnePass false (checked in
    // PlaybackIgnoresThePassRecord).
    endAfterOnePass = true;
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (int block = 0; block < 7; ++block) ASSERT_EQ(ModRenderBlock(frames), uint32_t{MOD_BLOCK_FRAMES});
    // 8 * 960 - 7 * 1024 = 512 frames remain for the eighth block.
    EXPECT_EQ(ModRenderBlock(frames), 8u * 960 - 7 * 1024);
    // The position packs the order in the high 16 bits and the row in the low 16: order 1, row 3,
    // where the jump stands.
    EXPECT_EQ(ModGetPosition(), (1u << 16) | 3u);
    EXPECT_EQ(ModRenderBlock(frames), 0u);
}

TEST_F(Offline, PlaybackIgnoresThePassRecord) {
    ASSERT_TRUE(fixtures::Start(LoopsByJump()));
    EXPECT_FALSE(endAfterOnePass);
    int ticks = 0;
    while (ticks < 100 && AdvanceTick()) ++ticks;
    EXPECT_EQ(ticks, 100);
}

}  // namespace
