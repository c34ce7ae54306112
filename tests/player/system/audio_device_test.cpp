/*
 * Exercises the audio backends a player can play through. SDL's dummy and disk drivers run without
 * a sound card and are checked for progress in real time and for the bytes they write. The capture
 * backend is checked for playing only as far as the test advances it, and the failing backend for
 * never opening. Each test keeps the same call order: open, attachRing, start, stop, detachRing,
 * close.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "audio_capture.h"
#include "system/system.h"

using namespace modplayer;

namespace {

// No byte of the pattern is 0, so the silence a device plays before it is
// started stands apart from what it plays after.
std::vector<uint8_t> PatternRing() {
    // The ring every test attaches is 65536 bytes. Byte 0 is 1 and byte 5 is 36. The i / 4096 term
    // shifts the pattern each 4096 bytes, so the 255-step cycle does not repeat in step with the
    // ring.
    std::vector<uint8_t> ring(65536);
    for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<uint8_t>(1 + (i * 7 + i / 4096) % 255);
    return ring;
}

void PlayFor(const AudioBackend& backend, AudioDevice* device, std::chrono::milliseconds time) {
    auto deadline = std::chrono::steady_clock::now() + time;
    // Polls every 5 ms until the device has played three full rings or the time runs out,
    // whichever comes first.
    while (std::chrono::steady_clock::now() < deadline && backend.position(device) < 3 * 65536u)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

TEST(SdlAudio, DummyDriverPlaysInRealTimeWithoutASoundCard) {
    // Set before SystemAudioBackend is asked for a device, overwriting any value already in the
    // environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const AudioBackend& sdl = SystemAudioBackend();
    AudioDevice* device = sdl.open(48000);
    ASSERT_NE(device, nullptr);
    auto ring = PatternRing();
    sdl.attachRing(device, ring.data(), static_cast<uint32_t>(ring.size()));
    EXPECT_EQ(sdl.position(device), 0u);
    ASSERT_TRUE(sdl.start(device));
    PlayFor(sdl, device, std::chrono::milliseconds(400));
    uint32_t played = sdl.position(device);
    EXPECT_GT(played, 0u);
    // The test expects the byte position to move only in whole 4-byte steps.
    EXPECT_EQ(played % 4, 0u);
    sdl.stop(device);
    sdl.detachRing(device);
    sdl.close(device);
    unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlAudio, DiskDriverWritesTheRingRoundAndRoundFromItsFirstByte) {
    // The process id keeps parallel test processes from sharing one file. Any file left from an
    // earlier run is removed first.
    std::string path = testing::TempDir() + "modplayer_disk_audio_" + std::to_string(getpid()) + ".raw";
    std::remove(path.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    // With a 1 ms delay, the disk driver writes fast enough to get through three rings well within
    // the 2000 ms limit.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    const AudioBackend& sdl = SystemAudioBackend();
    AudioDevice* device = sdl.open(48000);
    ASSERT_NE(device, nullptr);
    auto ring = PatternRing();
    sdl.attachRing(device, ring.data(), static_cast<uint32_t>(ring.size()));
    ASSERT_TRUE(sdl.start(device));
    PlayFor(sdl, device, std::chrono::milliseconds(2000));
    sdl.stop(device);
    uint32_t played = sdl.position(device);
    sdl.detachRing(device);
    sdl.close(device);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");

    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // SDL plays silence while the device is open but not started, and again
    // between the pause and the close, however busy the machine is.
    std::size_t start = 0;
    while (start < written.size() && written[start] == 0) ++start;
    std::size_t end = written.size();
    while (end > start && written[end - 1] == 0) --end;
    // More than one full ring must lie between the silences so the wrap-around is compared, and no
    // more than the position reported.
    ASSERT_GT(end - start, ring.size());
    EXPECT_LE(end - start, played);
    // Each byte between the silences must equal the ring byte at its distance from the first one,
    // taken modulo the ring size.
    for (std::size_t i = start; i < end; ++i) ASSERT_EQ(written[i], ring[(i - start) % ring.size()]) << "byte " << i;
}

TEST(CaptureAudio, PlaysOnlyWhenAdvancedAndKeepsWhatItPlayed) {
    const AudioBackend& capture = captureAudioBackend;
    AudioDevice* device = capture.open(48000);
    ASSERT_NE(device, nullptr);
    std::vector<int16_t> ring(32768);
    for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<int16_t>(i);
    // The ring holds 32768 samples, each equal to its index, which makes 65536 bytes.
    capture.attachRing(device, ring.data(), 65536);
    // Advancing before start is ignored, so the position stays 0 and nothing is captured.
    CaptureAdvance(8);
    EXPECT_EQ(capture.position(device), 0u) << "not started yet";
    ASSERT_TRUE(capture.start(device));
    // 65544 bytes are 32772 samples. The last four wrap round to ring samples 0 to 3, as the
    // checks below expect.
    CaptureAdvance(65536 + 8);
    EXPECT_EQ(capture.position(device), 65544u);
    auto played = CapturedSamples();
    ASSERT_EQ(played.size(), 32772u);
    EXPECT_EQ(played[32767], 32767);
    EXPECT_EQ(played[32768], 0);
    EXPECT_EQ(played[32771], 3);
    capture.stop(device);
    capture.detachRing(device);
    capture.close(device);
    EXPECT_FALSE(CaptureIsOpen());
}

TEST(FailingAudio, NeverOpens) { EXPECT_EQ(failingAudioBackend.open(48000), nullptr); }
