// Rendering allocates nothing: neither a caller's offline rendering after
// the module has loaded, nor the output thread while the song plays and the
// controlling thread steers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "corpus.h"
#include "allocation_counter.h"
#include "audio_capture.h"
#include "modplayer.h"
#include "output/default_player.h"
#include "player_fixtures.h"

using namespace modplayer;

namespace {

constexpr uint32_t kBlockBytes = MOD_BLOCK_FRAMES * 4;

struct Module {
    std::string name;
    std::vector<uint8_t> bytes;
};

Module Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {path.filename().string(), {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
}

// The demo tune and whatever corpus is unpacked: real modules use far more
// of the player than small fixtures do.
std::vector<Module> Modules() {
    std::vector<Module> modules{Read(MODPLAYER_DEMO_TUNE)};
    for (const auto& path : reference::FindXmFiles(MODPLAYER_CORPUS_DIR)) modules.push_back(Read(path));
    return modules;
}

bool StartOffline(const Module& module, uint32_t flags) {
    return ModRenderStart(module.bytes.data(), static_cast<uint32_t>(module.bytes.size()), mfMemory | flags) == 1;
}

// Keeps an allocation the compiler could otherwise leave out.
void* volatile kept;

class NoAllocation : public ::testing::Test {
protected:
    void TearDown() override {
        allocation::CountThisThread(false);
        allocation::CountOtherThreads(false);
        fixtures::ResetDefaultPlayer();
    }
};

// The counter itself must see what it is meant to see, or the tests below
// prove nothing.
TEST_F(NoAllocation, TheCounterSeesEveryKindOfAllocation) {
    allocation::ResetCount();
    allocation::CountThisThread(true);
    kept = std::malloc(16);
    std::free(kept);
    kept = std::calloc(4, 4);
    kept = std::realloc(kept, 64);
    std::free(kept);
    kept = new int(1);
    delete static_cast<int*>(kept);
    kept = new std::vector<int>(100);
    delete static_cast<std::vector<int>*>(kept);
    allocation::CountThisThread(false);
    EXPECT_EQ(allocation::Counted(), 6u);  // the vector makes two

    allocation::ResetCount();
    allocation::CountOtherThreads(true);
    std::thread([] {
        kept = new char[10];
        delete[] static_cast<char*>(kept);
    }).join();
    allocation::CountOtherThreads(false);
    EXPECT_GE(allocation::Counted(), 1u);
}

// Every module, long enough to pass through much of it, with jumps, a pause,
// volume changes, and a song that ends under the no-loop flag.
TEST_F(NoAllocation, OfflineRenderingAfterTheLoad) {
    const std::vector<Module> modules = Modules();
    ASSERT_FALSE(modules.front().bytes.empty()) << MODPLAYER_DEMO_TUNE;
    static int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (const Module& module : modules) {
        SCOPED_TRACE(module.name);
        ASSERT_TRUE(StartOffline(module, 0));
        allocation::ResetCount();
        allocation::CountThisThread(true);
        for (int block = 0; block < 1500; ++block) {
            if (block == 300) ModJumpToOrder(DefaultPlayer().song.songLength / 2);
            if (block == 400) ModSetVolume(12);
            if (block == 500) ModPause();
            if (block == 510) ModResume();
            if (block == 700) ModJumpToOrder(DefaultPlayer().song.songLength - 1);
            if (block == 900) ModJumpToOrder(0);
            ModRenderBlock(frames);
            (void)ModGetLevels(), (void)ModGetPosition(), (void)ModGetTime();
        }
        allocation::CountThisThread(false);
        EXPECT_EQ(allocation::Counted(), 0u);
        ModSetVolume(25);
    }
}

TEST_F(NoAllocation, OfflineRenderingToTheEndOfASong) {
    const Module tune = Read(MODPLAYER_DEMO_TUNE);
    ASSERT_TRUE(StartOffline(tune, mfNoLoop));
    static int16_t frames[MOD_BLOCK_FRAMES * 2];
    allocation::ResetCount();
    allocation::CountThisThread(true);
    int blocksAfterTheEnd = 0;
    for (int block = 0; block < 100000 && blocksAfterTheEnd < 5; ++block)
        if (ModRenderBlock(frames) == 0) ++blocksAfterTheEnd;
    allocation::CountThisThread(false);
    EXPECT_EQ(blocksAfterTheEnd, 5);
    EXPECT_EQ(allocation::Counted(), 0u);
}

template <typename Condition>
bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The capture device plays one block at a time when told to, and the test
// waits each time until the output thread has rendered the block the device
// left. Only the output thread's allocations count: the capture device
// keeps what it plays in a growing vector on this thread.
TEST_F(NoAllocation, OutputThreadWhileTheSongPlaysAndIsSteered) {
    const Module tune = Read(MODPLAYER_DEMO_TUNE);
    DefaultPlayer().output.backend = &captureAudioBackend;
    allocation::IgnoreThisThread();
    ASSERT_NE(ModPlay(tune.bytes.data(), static_cast<uint32_t>(tune.bytes.size()), mfMemory), nullptr);

    allocation::ResetCount();
    allocation::CountOtherThreads(true);
    uint32_t played = 0;
    for (int block = 0; block < 300; ++block) {
        if (block == 40) ModPause();
        if (block == 60) ModResume();
        if (block == 80) ModSetVolume(7);
        if (block == 100) ModJumpToOrder(DefaultPlayer().song.songLength / 2);
        if (block == 150) ModSetVolume(25);
        if (block == 200) ModJumpToOrder(0);
        CaptureAdvance(kBlockBytes);
        ++played;
        ASSERT_TRUE(WaitFor([&] { return DefaultPlayer().output.renderBlock == played % kRingBlocks; }))
            << "block " << block;
        (void)ModGetLevels(), (void)ModGetPosition(), (void)ModGetTime();
    }
    allocation::CountOtherThreads(false);
    EXPECT_EQ(allocation::Counted(), 0u);
}

// A player of the C interface reads any number of frames at any rate, with
// any interpolation, seeks and is asked about without allocating; only its
// creation and its load do.
TEST_F(NoAllocation, PlayersReadSeekAndAnswerWithoutAllocating) {
    const Module tune = Read(MODPLAYER_DEMO_TUNE);
    static int16_t frames[4096 * 2];
    static float floats[4096 * 2];
    for (int32_t interpolation : {MOD_INTERP_NEAREST, MOD_INTERP_LINEAR, MOD_INTERP_CUBIC}) {
        const ModSettings settings = fixtures::SettingsWith([interpolation](ModSettings& s) {
            s.sampleRate = 44100;
            s.interpolation = interpolation;
            s.stereoSeparation = 60;
            s.gainMillibel = 300;
            s.repeatCount = 1;
        });
        fixtures::PlayerPtr player = fixtures::NewPlayer(&settings);
        ASSERT_EQ(ModPlayerLoad(player.get(), tune.bytes.data(), static_cast<uint32_t>(tune.bytes.size()), mfMemory),
                  MOD_OK);
        allocation::ResetCount();
        allocation::CountThisThread(true);
        ModStatus status{};
        ModInfo info{};
        (void)ModPlayerDuration(player.get());
        for (size_t size : {1u, 7u, 1000u, 4096u}) ModPlayerRead(player.get(), frames, size);
        ModPlayerReadFloat(player.get(), floats, 4096);
        ModPlayerSetMutedChannels(player.get(), 0b101);
        ModPlayerSeekTime(player.get(), 12345);
        ModPlayerSeekOrder(player.get(), 3, 8);
        for (int block = 0; block < 400; ++block) ModPlayerRead(player.get(), frames, 1024);
        ModPlayerGetStatus(player.get(), &status);
        ModPlayerGetInfo(player.get(), &info);
        (void)ModPlayerInstrumentName(player.get(), 0);
        allocation::CountThisThread(false);
        EXPECT_EQ(allocation::Counted(), 0u) << "interpolation " << interpolation;
    }
}

}  // namespace
