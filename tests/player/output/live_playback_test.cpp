// ModPlay and the operations around it, on a capture device that plays only
// when the test moves it on, so every step is deterministic.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "audio_capture.h"
#include "output/default_player.h"
#include "output/live_playback.h"
#include "playback_fixtures.h"

using namespace modplayer;

namespace {

// Four bytes per frame: two 16-bit channels.
constexpr uint32_t kBlockBytes = MOD_BLOCK_FRAMES * 4;
// Two values per frame, for the buffers the classic renderer fills.
constexpr std::size_t kBlockValues = MOD_BLOCK_FRAMES * 2;

// The classic interface's functions all act on this single default player.
ModPlayer& Classic() { return DefaultPlayer(); }

// The classic interface's live playback, on the capture device.
class Runtime : public ::testing::Test {
protected:
    // Each test's live playback goes to the capture device instead of real audio.
    void SetUp() override { Classic().output.backend = &captureAudioBackend; }
    // Resetting after each test means one test's state, backend or volume does not leak into the
    // next.
    void TearDown() override { fixtures::ResetDefaultPlayer(); }
};

// A song long enough never to end in these tests: 8 orders of 16 rows.
xmw::ModuleDef LongModule() {
    std::vector<xmw::PatternDef> patterns;
    for (int p = 0; p < 8; ++p) {
        xmw::PatternDef pattern = fixtures::Pattern(16);
        // Each pattern starts a different note. This makes each order sound, and render,
        // differently from the others.
        pattern.at(0, 0, 2) = {static_cast<uint8_t>(fixtures::kNoteC4 + p), 1, 0, 0, 0};
        pattern.at(8, 1, 2) = {static_cast<uint8_t>(fixtures::kNoteC4 + 7), 1, 0x30, 0, 0};
        patterns.push_back(pattern);
    }
    xmw::ModuleDef module = fixtures::Module(2, patterns, 3);
    module.title = "long one";
    return module;
}

// Four rows of two ticks: 7680 frames, seven and a half blocks.
xmw::ModuleDef ShortModule() {
    // 4 rows × 2 ticks × 960 frames = 7680 frames, or 7.5 blocks of 1024.
    xmw::PatternDef pattern = fixtures::Pattern(4);
    pattern.at(0, 0, 1) = {fixtures::kNoteC4, 1, 0, 0, 0};
    return fixtures::Module(1, {pattern}, 2);
}

struct ModuleBytes {
    std::vector<uint8_t> bytes;
    explicit ModuleBytes(const xmw::ModuleDef& module) : bytes(xmw::WriteXm(module)) {}
    void* Play(uint32_t flags = 0) const {
        // The module is always read from memory, and callers add flags such as mfNoLoop or
        // mfSuspended.
        return ModPlay(bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory | flags);
    }
};

template <typename Condition>
bool WaitFor(Condition condition) {
    // A 10 s deadline turns a hang into a false result, which the callers' ASSERTs report as a
    // failure.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The device moves into the next block; the output thread renders the one
// it has left.
void PlayBlock() { CaptureAdvance(kBlockBytes); }

// This uses the same default player as live playback, so it must run before ModPlay. Its ModStop
// would also end a live song.
std::vector<int16_t> OfflineRender(const ModuleBytes& module, int blocks, uint32_t flags = 0) {
    std::vector<int16_t> all;
    EXPECT_EQ(ModRenderStart(module.bytes.data(), static_cast<uint32_t>(module.bytes.size()), mfMemory | flags), 1);
    int16_t frames[kBlockValues];
    for (int b = 0; b < blocks; ++b) {
        ModRenderBlock(frames);
        all.insert(all.end(), frames, frames + kBlockValues);
    }
    ModStop();
    return all;
}

// Each check is one part of the idle state: no device, no song, no live thread, and getters that
// all read zero or empty.
void ExpectIdle() {
    EXPECT_EQ(Classic().output.device, nullptr);
    EXPECT_EQ(Classic().song.heap, nullptr);
    EXPECT_FALSE(PlaysLive(Classic()));
    EXPECT_EQ(ModGetLevels(), 0u);
    EXPECT_EQ(ModGetPosition(), 0u);
    EXPECT_EQ(ModGetTime(), 0u);
    EXPECT_STREQ(ModGetTitle(), "");
}

// Waits until the output thread has caught up with the device.
bool CaughtUp() {
    return WaitFor([] {
        // The output thread fills a ring of 16 blocks. It has caught up when its next block index
        // equals the blocks captured so far, mod 16. Once the capture is closed, the index is
        // expected back at 0.
        return Classic().output.renderBlock == (CaptureIsOpen() ? (CapturedSamples().size() / kBlockValues) % 16 : 0);
    });
}

}  // namespace

TEST_F(Runtime, GettersAreZeroBeforePlayAndAfterStop) {
    ExpectIdle();
    ModuleBytes module(LongModule());
    ASSERT_NE(module.Play(), nullptr);
    // The title is available as soon as ModPlay returns.
    EXPECT_STREQ(ModGetTitle(), "long one");
    ModStop();
    ExpectIdle();
}

TEST_F(Runtime, NullSourceOnlyStops) {
    ModuleBytes module(LongModule());
    ASSERT_NE(module.Play(), nullptr);
    // A null source stops the playing song and returns null, leaving the player idle.
    EXPECT_EQ(ModPlay(nullptr, 0, 0), nullptr);
    ExpectIdle();
}

TEST_F(Runtime, SuccessReturnsTheDeviceWord) {
    ModuleBytes module(LongModule());
    // On success ModPlay returns the address of the player's device field, not the device itself.
    EXPECT_EQ(module.Play(), static_cast<void*>(&Classic().output.device));
    EXPECT_NE(Classic().output.device, nullptr);
    EXPECT_TRUE(PlaysLive(Classic()));
}

TEST_F(Runtime, WithoutADeviceThePlayFailsAfterLoadingAndLeavesThePlayerIdle) {
    // With a failing backend the module is still loaded first, and then the whole play is undone.
    Classic().output.backend = &failingAudioBackend;
    ModuleBytes module(LongModule());
    EXPECT_EQ(module.Play(), nullptr);
    ExpectIdle();
    Classic().output.backend = &captureAudioBackend;
    // After the failed play, nothing is left behind that would stop a new play.
    EXPECT_NE(module.Play(), nullptr) << "a later play starts cleanly";
}

TEST_F(Runtime, ABrokenModuleFailsAndClosesTheDevice) {
    std::vector<uint8_t> junk(400, 0x55);
    // The close count is read before the call, because a broken module opens and then closes the
    // device.
    int closesBefore = CaptureCallCounts().close;
    EXPECT_EQ(ModPlay(junk.data(), static_cast<uint32_t>(junk.size()), mfMemory), nullptr);
    EXPECT_EQ(CaptureCallCounts().close, closesBefore + 1);
    ExpectIdle();
}

TEST_F(Runtime, ASecondPlayStopsTheFirstCompletely) {
    ModuleBytes module(LongModule());
    ASSERT_NE(module.Play(), nullptr);
    CaptureCalls before = CaptureCallCounts();
    ASSERT_NE(module.Play(), nullptr);
    CaptureCalls after = CaptureCallCounts();
    // The first play is stopped, detached from the ring and closed once each, and a new device is
    // opened once.
    EXPECT_EQ(after.stop, before.stop + 1);
    EXPECT_EQ(after.detachRing, before.detachRing + 1);
    EXPECT_EQ(after.close, before.close + 1);
    EXPECT_EQ(after.open, before.open + 1);
}

TEST_F(Runtime, TheDeviceHearsWhatTheOfflineRendererMakes) {
    ModuleBytes module(LongModule());
    const int blocks = 40;
    // The offline render runs first because it uses, and then stops, the same default player.
    std::vector<int16_t> expected = OfflineRender(module, blocks);
    ASSERT_NE(module.Play(), nullptr);
    for (int b = 0; b < blocks; ++b) {
        // Each block is captured only after the output thread has rendered it. Without this the
        // capture would hear unrendered data.
        ASSERT_TRUE(CaughtUp());
        PlayBlock();
    }
    EXPECT_EQ(CapturedSamples(), expected);
}

TEST_F(Runtime, AShortNoLoopSongPlaysInFullAndEndsByItself) {
    ModuleBytes module(ShortModule());
    std::vector<int16_t> expected = OfflineRender(module, 8, mfNoLoop);
    ASSERT_NE(module.Play(mfNoLoop), nullptr);
    // Twelve blocks is a limit well past the 7.5 blocks of song. The loop ends as soon as the
    // thread reports the song over.
    for (int b = 0; b < 12 && !Classic().output.playbackEnded; ++b) {
        ASSERT_TRUE(CaughtUp());
        PlayBlock();
        // The result is ignored: the wait ends either because the thread caught up or because the
        // song ended.
        WaitFor([] {
            return Classic().output.playbackEnded ||
                   Classic().output.renderBlock == (CapturedSamples().size() / kBlockValues) % 16;
        });
    }
    ASSERT_TRUE(WaitFor([] { return Classic().output.playbackEnded.load(); }));
    std::vector<int16_t> heard = CapturedSamples();
    // The capture may include a partly filled or silent last block past the song, so only the
    // expected length is compared.
    ASSERT_GE(heard.size(), expected.size());
    heard.resize(expected.size());
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(Classic().output.device, nullptr) << "the device is released at the end";
    EXPECT_EQ(Classic().song.heap, nullptr) << "and so is the song";
    EXPECT_STREQ(ModGetTitle(), "");
    // The song ended by itself, but its thread still has to be joined, and ModStop does that.
    ModStop();  // collects the ended thread
    ExpectIdle();
}

TEST_F(Runtime, SuspendedStartRendersSilenceAndHoldsThePositionUntilResumed) {
    ModuleBytes module(LongModule());
    ASSERT_NE(module.Play(mfSuspended), nullptr);
    for (int b = 0; b < 20; ++b) {
        ASSERT_TRUE(CaughtUp());
        PlayBlock();
    }
    // While suspended, the device receives only silence and the song position does not move.
    for (int16_t value : CapturedSamples()) ASSERT_EQ(value, 0);
    EXPECT_EQ(ModGetPosition(), 0u);
    EXPECT_EQ(ModGetTime(), 0u);
    // After resuming, the song plays on from the start, shown below by time and position moving.
    ModResume();
    for (int b = 0; b < 20; ++b) {
        ASSERT_TRUE(CaughtUp());
        PlayBlock();
    }
    EXPECT_GT(ModGetTime(), 0u);
    EXPECT_NE(ModGetPosition(), 0u);
}

TEST_F(Runtime, VolumeTableAndItsBounds) {
    struct Case {
        uint32_t index;
        uint32_t gain;
    };
    for (Case c :
         {Case{0, 1}, Case{1, 130}, Case{24, 26029}, Case{25, 32768}, Case{26, 32768}, Case{0xFFFFFFFF, 32768}}) {
        ModSetVolume(c.index);
        EXPECT_EQ(Classic().output.volume, c.gain) << "index " << c.index;
    }
}

TEST_F(Runtime, AVolumeSetBeforePlayingIsKept) {
    // The volume is set on the default player before any song exists.
    ModSetVolume(3);
    ModuleBytes module(LongModule());
    ASSERT_NE(module.Play(), nullptr);
    // Index 3 gives 207, and ModPlay does not reset it.
    EXPECT_EQ(Classic().output.volume, 207u);
}

TEST_F(Runtime, VolumeZeroSilencesTheOutput) {
    ModSetVolume(0);
    ModuleBytes module(LongModule());
    ASSERT_NE(module.Play(), nullptr);
    // 16 blocks are captured without waiting for the thread. At volume 0 whatever it delivers must
    // be silent.
    CaptureAdvance(16 * kBlockBytes);
    for (int16_t value : CapturedSamples()) ASSERT_EQ(value, 0);
}

TEST_F(Runtime, JumpUsesTheLow16BitsAndWrapsPastTheEnd) {
    struct Case {
        uint32_t request;
        uint32_t order;
    };
    // 65539 is 0x10003, so only its low 16 bits, 3, are used. Orders 8 and 1000 are past the 8
    // orders and wrap to order 0.
    for (Case c : {Case{65539, 3}, Case{7, 7}, Case{8, 0}, Case{1000, 0}}) {
        ModuleBytes module(LongModule());
        ASSERT_NE(module.Play(), nullptr);
        ModJumpToOrder(c.request);
        // The jump is taken at the next row tick; 20 blocks later the song
        // plays in the order jumped to (a row lasts 3 ticks of 960 frames).
        for (int b = 0; b < 20; ++b) {
            ASSERT_TRUE(CaughtUp());
            PlayBlock();
        }
        ASSERT_TRUE(CaughtUp());
        // The entry before renderBlock in the 16-entry ring is the latest rendered block. The
        // upper 16 bits of its songPosition hold the order.
        EXPECT_EQ(Classic().output.blockInfo.entries[(Classic().output.renderBlock + 15) % 16].songPosition >> 16,
                  c.order)
            << "request " << c.request;
    }
}

TEST_F(Runtime, ManyPlaysAndStopsLeaveNoThreadBehind) {
    // This is Linux only. The count includes the "." and ".." entries, but that constant cancels
    // out when the two counts are compared.
    auto threads = [] {
        int count = 0;
        if (DIR* dir = opendir("/proc/self/task")) {
            while (readdir(dir) != nullptr) ++count;
            closedir(dir);
        }
        return count;
    };
    ModuleBytes module(LongModule());
    ASSERT_NE(module.Play(), nullptr);
    // One play and stop happen before counting, so any thread that outlives a stop is in the
    // baseline.
    ModStop();
    const int before = threads();
    for (int i = 0; i < 1000; ++i) {
        // Looping and non-looping plays alternate, covering both ways the output thread can be set
        // up.
        ASSERT_NE(module.Play(i % 2 ? mfNoLoop : 0), nullptr);
        ModStop();
    }
    EXPECT_EQ(threads(), before);
    ExpectIdle();
}

// A device that hangs keeps the output thread from ending: the stop gives up
// after its bound and leaves everything the thread uses in place, no new song
// starts meanwhile, and once the thread has ended the next stop completes.
TEST_F(Runtime, AnOutputThreadThatDoesNotEndKeepsItsSongAndDevice) {
    ModuleBytes module(LongModule());
    ASSERT_NE(module.Play(), nullptr);
    // A 50 ms bound lets ModStop give up quickly while the thread is blocked.
    Classic().output.stopWaitBound = (std::chrono::milliseconds(50));
    // Holding the capture's position keeps the output thread waiting on the device.
    CaptureHoldPosition(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the thread now waits on the device
    ModStop();
    EXPECT_TRUE(PlaysLive(Classic()));
    EXPECT_NE(Classic().output.device, nullptr);
    EXPECT_NE(Classic().song.heap, nullptr);
    EXPECT_TRUE(CaptureIsOpen());
    // While the old thread lives, a new play fails and the old song stays in place.
    EXPECT_EQ(module.Play(), nullptr);
    EXPECT_NE(Classic().song.heap, nullptr);
    CaptureHoldPosition(false);
    // With the device released, the thread ends, and this stop joins it and frees everything.
    ModStop();
    // The bound is set back so later stops in this process wait as usual.
    Classic().output.stopWaitBound = (std::chrono::milliseconds(5000));
    ExpectIdle();
    EXPECT_FALSE(CaptureIsOpen());
    EXPECT_NE(module.Play(), nullptr);
}

// A program may end without stopping the music first.
TEST_F(Runtime, AProgramEndsNormallyWhileASongPlays) {
    // The threadsafe style runs the child in a freshly started process, so it does not inherit
    // this process's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ModuleBytes module(LongModule());
    // The child must exit with code 0 while a song plays. Code 3 marks a play that failed in the
    // child.
    EXPECT_EXIT(
        {
            Classic().output.backend = &captureAudioBackend;
            if (module.Play() == nullptr) std::exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The controlling thread steers and asks while the output thread renders and
// a device thread plays; run under ThreadSanitizer this finds unsynchronised
// sharing between them.
TEST_F(Runtime, SteeringWhilePlayingIsSafe) {
    ModuleBytes module(LongModule());
    ASSERT_NE(module.Play(), nullptr);
    std::atomic<bool> stop{false};
    std::thread device([&] {
        while (!stop) {
            // The capture is advanced a quarter block at a time, every 0.5 ms, on its own thread,
            // like a real device.
            CaptureAdvance(kBlockBytes / 4);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    uint32_t seen = 0;
    for (int i = 0; i < 3000; ++i) {
        switch (i % 6) {
            case 0: ModPause(); break;
            case 1: ModResume(); break;
            // The indices run 0 to 26, including the two at and above the table's end.
            case 2: ModSetVolume(static_cast<uint32_t>(i % 27)); break;
            // The orders run 0 to 8, including order 8, which wraps.
            case 3: ModJumpToOrder(static_cast<uint32_t>(i % 9)); break;
            // The getter results are XORed into `seen` so the calls are not optimised away.
            default: seen ^= ModGetLevels() ^ ModGetPosition() ^ ModGetTime(); break;
        }
        if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    device.join();
    ModStop();
    ExpectIdle();
    (void)seen;
}
