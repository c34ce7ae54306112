// Players through the C interface: settings, reading any number of frames,
// seeking, status and info, and several players at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio_capture.h"
#include "modplayer.h"
#include "output/mod_player.h"
#include "playback_fixtures.h"

using namespace modplayer;

namespace {

using Frames = std::vector<int16_t>;

// Twelve rows with notes, a volume slide and a vibrato on two channels, at
// speed 3: about 0.9 s, ending where its one pass ends.
xmw::ModuleDef TuneModule() {
    // Row 0 starts the note on channel 0, row 4 gives it a new note with a volume slide, and
    // channel 1 plays a vibrato note from row 0 and an octave note from row 8. At speed 3 and 125
    // bpm a tick is 960 frames at 48000 Hz, so the song is 12 × 3 × 960 = 34560 frames.
    xmw::PatternDef pattern = fixtures::Pattern(12);
    pattern.at(0, 0, 2) = {fixtures::kNoteC4, 1, 0x30, 0, 0};
    pattern.at(0, 1, 2) = {fixtures::kNoteC4 + 7, 1, 0, xm::Effect::vibrato, 0x46};
    pattern.at(4, 0, 2) = {fixtures::kNoteC4 + 4, 1, 0, xm::Effect::volumeSlide, 0x02};
    pattern.at(8, 1, 2) = {fixtures::kNoteC4 + 12, 1, 0, 0, 0};
    xmw::ModuleDef module = fixtures::Module(2, {pattern}, 3);
    module.title = "tune";
    module.tracker = "FastTracker v2.00";
    module.instruments[0].name = "square";
    module.instruments[0].samples[0].name = "square wave";
    return module;
}

const std::vector<uint8_t>& TuneBytes() {
    // Written once on first use and shared by every test, so each player loads the same bytes.
    static const std::vector<uint8_t> bytes = xmw::WriteXm(TuneModule());
    return bytes;
}

// Loading is checked with EXPECT, not ASSERT, so a failed load is reported and the test goes on
// with a player that has no song.
fixtures::PlayerPtr Loaded(const ModSettings* settings = nullptr, const std::vector<uint8_t>& bytes = TuneBytes()) {
    fixtures::PlayerPtr player = fixtures::NewPlayer(settings);
    // The last argument tells the loader to read the module from the memory buffer given.
    EXPECT_EQ(ModPlayerLoad(player.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory), MOD_OK);
    return player;
}

// Everything the player renders, `chunk` frames at a time, up to the song's
// end; the frames of song only.
Frames ReadAll(ModPlayer* player, size_t chunk) {
    // Buffers hold interleaved stereo 16-bit values, two per frame, so every frame count is
    // doubled into a value count.
    Frames all;
    Frames buffer(2 * chunk);
    for (;;) {
        // ModPlayerRead returns the frames it wrote. Only those are appended; the rest of the
        // buffer is ignored.
        const size_t got = ModPlayerRead(player, buffer.data(), chunk);
        all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(2 * got));
        // A short read marks the song's end. A song of exactly a multiple of `chunk` frames takes
        // one more read that returns 0.
        if (got < chunk) return all;
    }
}

// --- Reading ------------------------------------------------------------------

class ReadBlockSizes : public ::testing::TestWithParam<size_t> {};

// However many frames a read asks for, the sound is that of 1024-frame blocks.
TEST_P(ReadBlockSizes, GiveTheSameSoundAs1024FrameBlocks) {
    const Frames blocks = ReadAll(Loaded().get(), 1024);
    // 12 rows of 3 ticks of 960 frames, two values each: 69120 values.
    ASSERT_EQ(blocks.size(), 2u * 12 * 3 * 960);
    // The sizes include 1 and 7, which split ticks, and 4096, which spans several ticks per read.
    EXPECT_TRUE(ReadAll(Loaded().get(), GetParam()) == blocks);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadBlockSizes, ::testing::Values(1, 7, 1000, 1024, 4096));

TEST(Read, AfterTheEndGivesSilenceAndZero) {
    fixtures::PlayerPtr player = Loaded();
    const Frames whole = ReadAll(player.get(), 1000);
    // Halving the value count gives frames. It must match the frame duration the player reports
    // before any reading.
    const size_t frames = whole.size() / 2;
    EXPECT_EQ(static_cast<int64_t>(frames), ModPlayerDurationFrames(player.get()));
    // The buffer is filled with non-zero values, so the check below sees that a read past the end
    // writes zeros even while it returns 0.
    Frames after(200, 0x55);
    EXPECT_EQ(ModPlayerRead(player.get(), after.data(), 100), 0u);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t v) { return v == 0; }));
    ModStatus status{};
    ASSERT_EQ(ModPlayerGetStatus(player.get(), &status), MOD_OK);
    EXPECT_EQ(status.ended, 1);
}

TEST(Read, NullArgumentsAndNoSongReadNothing) {
    // Ones in the buffer show whether a read without a song writes zeros into it.
    int16_t frames[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(ModPlayerRead(nullptr, frames, 4), 0u);
    fixtures::PlayerPtr player = Loaded();
    EXPECT_EQ(ModPlayerRead(player.get(), nullptr, 4), 0u);
    fixtures::PlayerPtr empty = fixtures::NewPlayer();
    EXPECT_EQ(ModPlayerRead(empty.get(), frames, 4), 0u);
    // A player that has no song still fills the buffer with silence, but it reports 0 frames read.
    EXPECT_EQ(frames[7], 0) << "the frames of a player without a song are silence";
    // A duration of -1 is the answer for a player with no song.
    EXPECT_EQ(ModPlayerDuration(empty.get()), -1);
}

// Floating point frames are the 16-bit ones before their rounding (to whole
// units, before the volume scales them) and their clipping, over 32768.
TEST(Read, FloatIsTheSixteenBitSampleBeforeRoundingAndClipping) {
    // The gains are unity, a cut, and the loudest allowed boost. Only the boost is loud enough to
    // clip.
    for (int32_t gain : {0, -1000, 1200}) {
        const ModSettings settings = fixtures::SettingsWith([gain](ModSettings& s) { s.gainMillibel = gain; });
        // The 16-bit render comes from one player and the float render from a second, identically
        // loaded player, because reading consumes the song.
        const Frames whole = ReadAll(Loaded(&settings).get(), 1024);
        fixtures::PlayerPtr player = Loaded(&settings);
        std::vector<float> floats(whole.size());
        ASSERT_EQ(ModPlayerReadFloat(player.get(), floats.data(), whole.size() / 2), whole.size() / 2);
        // The gain factor times one rounding unit, scaled to the float range. The tolerance allows
        // half a unit of rounding before gain plus one unit of final rounding.
        const double scale = player->settings.gainFactor / 32768.0;
        bool clipped = false;
        for (size_t i = 0; i < whole.size(); ++i) {
            // Values at full scale are clipped in the 16-bit output, so the float need only be at
            // or beyond the clip point rather than near the value.
            if (std::abs(whole[i]) == 32767) {
                clipped = true;
                EXPECT_GE(std::abs(floats[i]) * 32768.0, 32766.0) << i;
                continue;
            }
            ASSERT_NEAR(floats[i] * 32768.0, whole[i], 0.5 * scale + 1.0) << i << " at " << gain << " mB";
        }
        // At 0 and -1000 mB no value may reach 32767. At 1200 mB at least one must.
        EXPECT_EQ(clipped, gain == 1200) << "only the loudest gain clips";
    }
}

// A song that loops for ever reads on for ever; one asked for two more passes
// lasts three.
TEST(Read, RepeatCountSetsThePasses) {
    // A repeat count of -1 loops for ever. It is read for four passes to show it never returns a
    // short read.
    const ModSettings forever = fixtures::SettingsWith([](ModSettings& s) { s.repeatCount = -1; });
    fixtures::PlayerPtr looping = Loaded(&forever);
    // The reported duration is one pass, even for a looping player.
    const int64_t pass = ModPlayerDurationFrames(looping.get());
    Frames buffer(2 * 4096);
    uint64_t read = 0;
    while (read < uint64_t(4 * pass)) read += ModPlayerRead(looping.get(), buffer.data(), 4096);
    EXPECT_GE(read, uint64_t(4 * pass));
    const ModSettings thrice = fixtures::SettingsWith([](ModSettings& s) { s.repeatCount = 2; });
    // With a repeat count of 2, one pass plus two repeats makes 3 passes. The odd chunk of 777
    // also checks that passes join without lost frames.
    EXPECT_EQ(static_cast<int64_t>(ReadAll(Loaded(&thrice).get(), 777).size() / 2), 3 * pass);
}

// --- Seeking ------------------------------------------------------------------

// A seek by time lands on the frame a render from the start has at that
// time, sounding notes and all.
TEST(SeekTime, GoesOnExactlyAsARenderFromTheStart) {
    // The reference is a full render from the start at the default 48000 Hz.
    const Frames whole = ReadAll(Loaded().get(), 1024);
    for (int64_t ms : {0, 1, 250, 333, 700}) {
        SCOPED_TRACE(testing::Message() << ms << " ms");
        fixtures::PlayerPtr player = Loaded();
        Frames scratch(2 * 512);
        // Reading 512 frames first makes each seek start from a played position rather than from a
        // fresh player.
        ModPlayerRead(player.get(), scratch.data(), 512);  // from anywhere
        ASSERT_EQ(ModPlayerSeekTime(player.get(), ms), MOD_OK);
        // The target frame is ms × 48000 / 1000, truncated. For example, 333 ms gives frame 15984.
        const size_t frame = static_cast<size_t>(ms * 48000 / 1000);
        const Frames rest = ReadAll(player.get(), 999);
        ASSERT_EQ(rest.size(), whole.size() - 2 * frame);
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), whole.begin() + static_cast<std::ptrdiff_t>(2 * frame)));
        ModStatus status{};
        ModPlayerGetStatus(player.get(), &status);
        // After reading to the end, the time equals the whole song's frames in milliseconds: 34560
        // × 1000 / 48000 = 720.
        EXPECT_EQ(status.milliseconds, (whole.size() / 2) * 1000 / 48000);
    }
}

TEST(SeekTime, PastTheEndLeavesTheSongEnded) {
    fixtures::PlayerPtr player = Loaded();
    // Seeking 60 s into a 0.72 s song succeeds but leaves nothing to read.
    ASSERT_EQ(ModPlayerSeekTime(player.get(), 60000), MOD_OK);
    int16_t frames[8];
    EXPECT_EQ(ModPlayerRead(player.get(), frames, 4), 0u);
    // A negative time is refused, while a time past the end is accepted.
    EXPECT_EQ(ModPlayerSeekTime(player.get(), -1), MOD_ERR_INVALID_ARGUMENT);
    fixtures::PlayerPtr empty = fixtures::NewPlayer();
    EXPECT_EQ(ModPlayerSeekTime(empty.get(), 0), MOD_ERR_NO_SONG);
}

// Two patterns: a seek by order goes on from that row with the next tick.
TEST(SeekOrder, GoesOnFromThatRow) {
    xmw::ModuleDef module = TuneModule();
    // The second pattern has 8 empty rows, so the status shows which pattern is playing by its row
    // count.
    module.patterns.push_back(fixtures::Pattern(8));
    module.orders = {0, 1};
    const std::vector<uint8_t> bytes = xmw::WriteXm(module);
    fixtures::PlayerPtr player = Loaded(nullptr, bytes);
    Frames frames(2 * 100);
    // Some frames are played first so the seek interrupts running playback.
    ModPlayerRead(player.get(), frames.data(), 100);
    ASSERT_EQ(ModPlayerSeekOrder(player.get(), 1, 5), MOD_OK);
    // Status reports the position only after the player renders from the seek target, hence this
    // read. 100 frames is under one tick, so the row is still 5.
    ModPlayerRead(player.get(), frames.data(), 100);
    ModStatus status{};
    ASSERT_EQ(ModPlayerGetStatus(player.get(), &status), MOD_OK);
    EXPECT_EQ(status.order, 1u);
    EXPECT_EQ(status.row, 5u);
    EXPECT_EQ(status.patternRows, 8u);
    // Only orders 0 and 1 exist, so order 2 is out of range.
    EXPECT_EQ(ModPlayerSeekOrder(player.get(), 2, 0), MOD_ERR_INVALID_ARGUMENT);
}

// --- What plays ---------------------------------------------------------------

TEST(Info, SaysWhatTheModuleHolds) {
    fixtures::PlayerPtr player = Loaded();
    ModInfo info{};
    ASSERT_EQ(ModPlayerGetInfo(player.get(), &info), MOD_OK);
    EXPECT_STREQ(info.title, "tune");
    EXPECT_STREQ(info.tracker, "FastTracker v2.00");
    EXPECT_EQ(info.channels, 2u);
    EXPECT_EQ(info.patterns, 1u);
    EXPECT_EQ(info.instruments, 1u);
    EXPECT_EQ(info.samples, 1u);
    // Song length is the number of orders, here the single pattern played once.
    EXPECT_EQ(info.songLength, 1u);
    EXPECT_EQ(info.initialSpeed, 3u);
    EXPECT_EQ(info.initialBpm, 125u);
    // The default module built by the fixtures uses linear frequency tables.
    EXPECT_EQ(info.linearFrequencies, 1);
    EXPECT_STREQ(ModPlayerInstrumentName(player.get(), 0), "square");
    EXPECT_STREQ(ModPlayerSampleName(player.get(), 0, 0), "square wave");
    // An index past the last instrument, or past the last sample of an instrument, gives a null
    // name instead of an error.
    EXPECT_EQ(ModPlayerInstrumentName(player.get(), 1), nullptr);
    EXPECT_EQ(ModPlayerSampleName(player.get(), 0, 1), nullptr);
    fixtures::PlayerPtr empty = fixtures::NewPlayer();
    EXPECT_EQ(ModPlayerGetInfo(empty.get(), &info), MOD_ERR_NO_SONG);
    // Even a failing call leaves the struct zeroed, so callers never read stale counts.
    EXPECT_EQ(info.channels, 0u);
}

TEST(Status, FollowsTheReads) {
    fixtures::PlayerPtr player = Loaded();
    ModStatus status{};
    ASSERT_EQ(ModPlayerGetStatus(player.get(), &status), MOD_OK);
    EXPECT_EQ(status.milliseconds, 0u);
    EXPECT_EQ(status.ended, 0);
    Frames frames(2 * 4800);
    // 4800 frames is 5 ticks of 960 frames. At 3 ticks a row, that is row index 1 with 2 ticks in.
    ModPlayerRead(player.get(), frames.data(), 4800);  // 0.1 s: row 2 at 3 ticks of 960 frames
    ASSERT_EQ(ModPlayerGetStatus(player.get(), &status), MOD_OK);
    EXPECT_EQ(status.milliseconds, 100u);
    EXPECT_EQ(status.order, 0u);
    EXPECT_EQ(status.row, 1u);
    EXPECT_EQ(status.patternRows, 12u);
    EXPECT_EQ(status.speed, 3u);
    EXPECT_EQ(status.bpm, 125u);
    EXPECT_GT(status.levels[0], 0);
    // The sample is centred, so the left and right levels are equal.
    EXPECT_EQ(status.levels[0], status.levels[1]) << "the square sits in the middle";
}

TEST(Mute, SilencesTheChannelsNamed) {
    fixtures::PlayerPtr player = Loaded();
    // Bit n of the mask mutes channel n. 0b11 mutes both channels of the song.
    ASSERT_EQ(ModPlayerSetMutedChannels(player.get(), 0b11), MOD_OK);
    const Frames muted = ReadAll(player.get(), 1024);
    EXPECT_TRUE(std::all_of(muted.begin(), muted.end(), [](int16_t v) { return v == 0; }));
    fixtures::PlayerPtr one = Loaded();
    // 0b10 mutes only channel 1. Channel 0 still sounds, but the mix differs from the unmuted one.
    ModPlayerSetMutedChannels(one.get(), 0b10);
    const Frames first = ReadAll(one.get(), 1024);
    EXPECT_FALSE(std::all_of(first.begin(), first.end(), [](int16_t v) { return v == 0; }));
    EXPECT_FALSE(first == ReadAll(Loaded().get(), 1024));
}

// --- Settings -----------------------------------------------------------------

TEST(Settings, OutOfRangeMakeNoPlayer) {
    // A generic lambda that takes any callable changing ModSettings, so each listed case can be a
    // distinct lambda.
    const auto with = [](auto change) { return fixtures::SettingsWith(change); };
    const ModSettings refused[] = {
        with([](ModSettings& s) { s.sampleRate = 7999; }),      with([](ModSettings& s) { s.sampleRate = 192001; }),
        with([](ModSettings& s) { s.interpolation = 3; }),      with([](ModSettings& s) { s.interpolation = -1; }),
        with([](ModSettings& s) { s.stereoSeparation = 101; }), with([](ModSettings& s) { s.gainMillibel = 1201; }),
        with([](ModSettings& s) { s.gainMillibel = -2401; }),   with([](ModSettings& s) { s.repeatCount = -2; }),
    };
    // Each setting lies one step outside its accepted range, and creation returns null for every
    // one.
    for (const ModSettings& settings : refused) EXPECT_EQ(ModPlayerCreate(&settings), nullptr);
    // A sample rate of 0 is not refused: it selects the default rate of 48000 Hz.
    const ModSettings zeroRate = with([](ModSettings& s) { s.sampleRate = 0; });
    fixtures::PlayerPtr player(ModPlayerCreate(&zeroRate));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->settings.sampleRate, 48000u);
}

// The defaults render what the classic interface renders.
TEST(Settings, DefaultsRenderAsTheClassicInterface) {
    // 100 blocks of 1024 frames are far more than the 34560-frame song. The player is set to loop
    // for ever, so neither side ends within the comparison.
    const ModSettings forever = fixtures::SettingsWith([](ModSettings& s) { s.repeatCount = -1; });
    fixtures::PlayerPtr player = Loaded(&forever);
    // The classic interface returns 1 on success and renders through its own default player,
    // separate from `player`.
    ASSERT_EQ(ModRenderStart(TuneBytes().data(), static_cast<uint32_t>(TuneBytes().size()), mfMemory), 1);
    Frames classic(2 * MOD_BLOCK_FRAMES);
    Frames read(2 * MOD_BLOCK_FRAMES);
    for (int block = 0; block < 100; ++block) {
        ModRenderBlock(classic.data());
        ModPlayerRead(player.get(), read.data(), MOD_BLOCK_FRAMES);
        ASSERT_EQ(read, classic) << "block " << block;
    }
    // Stopping frees the classic default player for the other tests.
    ModStop();
}

// Other rates last as long (to a frame per tick) and sound alike.
TEST(Settings, OtherRatesLastAsLong) {
    // The reference is the duration at the default 48000 Hz.
    const int64_t reference = ModPlayerDuration(Loaded().get());
    for (uint32_t rate : {8000u, 22050u, 44100u, 96000u, 192000u}) {
        const ModSettings settings = fixtures::SettingsWith([rate](ModSettings& s) { s.sampleRate = rate; });
        fixtures::PlayerPtr player = Loaded(&settings);
        const size_t frames = ReadAll(player.get(), 4096).size() / 2;
        EXPECT_EQ(static_cast<int64_t>(frames), ModPlayerDurationFrames(player.get())) << rate;
        // 36 ticks in the song: each may drop up to a frame.
        EXPECT_NEAR(double(frames) / rate * 1000, double(reference), 36.0 * 1000 / rate + 1) << rate;
    }
}

TEST(Settings, InterpolationsDifferAndSeparationZeroIsMono) {
    const auto render = [](auto change) {
        const ModSettings settings = fixtures::SettingsWith(change);
        // The player is a temporary and is destroyed once ReadAll returns the frames.
        return ReadAll(Loaded(&settings).get(), 1024);
    };
    const Frames linear = render([](ModSettings&) {});
    const Frames nearest = render([](ModSettings& s) { s.interpolation = MOD_INTERP_NEAREST; });
    const Frames cubic = render([](ModSettings& s) { s.interpolation = MOD_INTERP_CUBIC; });
    // Interpolation changes the sound but not the length.
    EXPECT_EQ(nearest.size(), linear.size());
    EXPECT_FALSE(nearest == linear);
    EXPECT_FALSE(cubic == linear);
    xmw::ModuleDef wide = TuneModule();
    // With the sample hard left, a separation of 0 must still give equal left and right values.
    wide.instruments[0].samples[0].panning = 0;  // hard left
    const std::vector<uint8_t> bytes = xmw::WriteXm(wide);
    const ModSettings mono = fixtures::SettingsWith([](ModSettings& s) { s.stereoSeparation = 0; });
    const Frames centred = ReadAll(Loaded(&mono, bytes).get(), 1024);
    bool heard = false;
    for (size_t i = 0; i < centred.size(); i += 2) {
        ASSERT_EQ(centred[i], centred[i + 1]) << i;
        // Equal channels alone would pass for silence, so `heard` also requires some sound.
        heard |= centred[i] != 0;
    }
    EXPECT_TRUE(heard);
}

TEST(Settings, GainAmplifiesInSteps) {
    const Frames plain = ReadAll(Loaded().get(), 1024);
    const ModSettings quieter = fixtures::SettingsWith([](ModSettings& s) { s.gainMillibel = -600; });
    const Frames low = ReadAll(Loaded(&quieter).get(), 1024);
    ASSERT_EQ(low.size(), plain.size());
    // Only every 97th value is checked. This keeps the loop short while sampling across the whole
    // song.
    for (size_t i = 0; i < plain.size(); i += 97)
        EXPECT_NEAR(low[i], plain[i] * 0.501187, 1.0) << i;  // -6 dB: 16423 / 32768
}

// Volume 0 is silence in both formats and at any gain: its table step of 1
// only rounds to 0 in 16-bit samples at unity gain.
TEST(Settings, VolumeZeroIsSilenceAtAnyGainInBothFormats) {
    // Both unity gain and the loudest gain are tried, since the boost could lift the lowest volume
    // step above zero.
    for (int32_t gain : {0, 1200}) {
        const ModSettings settings = fixtures::SettingsWith([&](ModSettings& s) { s.gainMillibel = gain; });
        fixtures::PlayerPtr player = Loaded(&settings);
        ModPlayerSetVolume(player.get(), 0);
        std::vector<float> floats(2 * 4096);
        Frames frames(2 * 4096);
        // A float read and a 16-bit read are taken one after the other from the same player, so
        // they cover different parts of the song.
        ASSERT_EQ(ModPlayerReadFloat(player.get(), floats.data(), 4096), 4096u);
        ASSERT_EQ(ModPlayerRead(player.get(), frames.data(), 4096), 4096u);
        EXPECT_TRUE(std::all_of(floats.begin(), floats.end(), [](float v) { return v == 0; })) << gain << " mB";
        EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](int16_t v) { return v == 0; })) << gain << " mB";
    }
}

// --- Several players ----------------------------------------------------------

// Two players on two threads, with other modules and rates, render exactly
// what each renders alone.
TEST(Instances, TwoThreadsRenderWhatEachRendersAlone) {
    xmw::ModuleDef other = TuneModule();
    // A tremolo note on row 2 of channel 1 makes the second module sound different from the first.
    other.patterns[0].at(2, 1, 2) = {fixtures::kNoteC4 - 5, 1, 0x20, xm::Effect::tremolo, 0x38};
    const std::vector<uint8_t> otherBytes = xmw::WriteXm(other);
    const ModSettings slow = fixtures::SettingsWith([](ModSettings& s) {
        s.sampleRate = 22050;
        s.interpolation = MOD_INTERP_CUBIC;
    });
    // Each player's output alone is recorded before the threads run, to compare against.
    const Frames aloneA = ReadAll(Loaded().get(), 512);
    const Frames aloneB = ReadAll(Loaded(&slow, otherBytes).get(), 300);
    // Three rounds make an interleaving fault more likely to show.
    for (int round = 0; round < 3; ++round) {
        Frames a, b;
        // Each thread creates, loads and reads its own player, so only the library's internals are
        // shared.
        std::thread first([&] { a = ReadAll(Loaded().get(), 512); });
        std::thread second([&] { b = ReadAll(Loaded(&slow, otherBytes).get(), 300); });
        first.join();
        second.join();
        EXPECT_TRUE(a == aloneA);
        EXPECT_TRUE(b == aloneB);
    }
}

// A player renders for its caller while another plays live: neither is
// touched by the other.
TEST(Instances, ARenderWhileAnotherPlaysLive) {
    fixtures::PlayerPtr live = Loaded();
    // The capture backend plays only as far as the test advances it.
    live->output.backend = &captureAudioBackend;
    ASSERT_EQ(ModPlayerStart(live.get()), MOD_OK);
    // The capture is advanced by 4 × 4096 bytes, which is 4096 stereo 16-bit frames, so the live
    // player is rendering while the other player renders.
    CaptureAdvance(4 * 4096);
    const Frames rendered = ReadAll(Loaded().get(), 1024);
    int16_t frames[8];
    // While a player plays live, ModPlayerRead returns 0 for it.
    EXPECT_EQ(ModPlayerRead(live.get(), frames, 4), 0u) << "a player that plays live reads nothing";
    ModPlayerStop(live.get());
    // Stopping the live player closes its capture device.
    EXPECT_FALSE(CaptureIsOpen());
    // Rendering again after the live player has stopped still gives the same frames, so the live
    // playback left nothing behind.
    EXPECT_TRUE(rendered == ReadAll(Loaded().get(), 1024));
}

TEST(Instances, ManyCreatedLoadedAndDestroyed) {
    // Repeated create, load and destroy cycles, with 64 frames read each time, check that each
    // player is fully torn down.
    for (int i = 0; i < 1000; ++i) {
        fixtures::PlayerPtr player = Loaded();
        int16_t frames[2 * 64];
        ASSERT_EQ(ModPlayerRead(player.get(), frames, 64), 64u);
    }
}

// A player plays live on its own device at its own rate.
TEST(Instances, LiveAtItsOwnRate) {
    const ModSettings settings = fixtures::SettingsWith([](ModSettings& s) {
        s.sampleRate = 44100;
        s.repeatCount = -1;
    });
    fixtures::PlayerPtr player = Loaded(&settings);
    player->output.backend = &captureAudioBackend;
    ASSERT_EQ(ModPlayerStart(player.get()), MOD_OK);
    // The device is opened at the player's own rate, not at the default.
    EXPECT_EQ(CaptureRate(), 44100u);
    EXPECT_EQ(ModPlayerStart(player.get()), MOD_OK) << "starting again while it plays does nothing";
    ModPlayerStop(player.get());
    // With a backend that always fails, starting reports no audio device. The song remains loaded.
    player->output.backend = &failingAudioBackend;
    EXPECT_EQ(ModPlayerStart(player.get()), MOD_ERR_NO_AUDIO_DEVICE);
    fixtures::PlayerPtr empty = fixtures::NewPlayer();
    // A player with no song is refused before any device is opened.
    EXPECT_EQ(ModPlayerStart(empty.get()), MOD_ERR_NO_SONG);
}

// The library reports the version in the header it was built with.
TEST(Version, IsTheHeadersVersion) { EXPECT_EQ(ModVersion(), uint32_t{MOD_VERSION}); }

}  // namespace
