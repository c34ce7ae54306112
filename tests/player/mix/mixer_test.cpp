/*
 * Tests MixVoices, which adds each voice's sample into the MixState's buffer of kBlockFrames
 * interleaved left/right 64-bit frames, starting at a given frame, and moves each voice's
 * position, direction and levels as it goes. A voice carries a sample, a whole position with a
 * 32-bit fraction, a step of the same form, a direction flag and a level for each side; the levels
 * ramp toward 128 times their targets over rampFrames frames. Table-driven cases cover ends,
 * loops, ramps and steps. Other tests pin exact rounding and show that splitting a run or mixing
 * frame by frame changes nothing. The rest check overflow, block bounds, interpolation modes, ramp
 * lengths per rate, muting, and ping-pong loops against an unrolled copy.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "mix/mixer.h"
#include "song/song.h"
#include "song/voice.h"

using namespace modplayer;

namespace {

// Fractions of a frame are in units of 2^-32: kHalf is half a frame, kQuarter a quarter.
constexpr uint32_t kHalf = 0x80000000u;
constexpr uint32_t kQuarter = 0x40000000u;

// What a test sample looks like. Without explicit data every frame holds 2,
// which with a level of L makes each mixed frame add exactly L, so the
// MixBuffer shows the level every frame was mixed with.
struct SampleShape {
    // The defaults give a 1000-frame sample with one loop over all of it and loop type 0, which
    // the cases use for a one-shot sample.
    uint32_t length = 1000;
    uint32_t loopStart = 0;
    uint32_t loopLength = 1000;
    uint8_t loopType = 0;
    std::vector<int16_t> data = {};
};

// A Sample with its data in one block, prepared as the loader leaves it:
// three spare values after the data, zero except for the copy at the loop end.
class TestSample {
public:
    // make_unique value-initialises the block, so the spares start at zero. For a loop from 10 to
    // 30, a forward loop sets data[30] to data[10] and a ping-pong loop sets it to data[29]. When
    // the loop ends at the sample end, that write lands in the first spare.
    explicit TestSample(const SampleShape& shape)
        : storage_(std::make_unique<unsigned char[]>(sizeof(Sample) +
                                                     (shape.length + kSampleSpareValues) * sizeof(int16_t))),
          sample_(reinterpret_cast<Sample*>(storage_.get())) {
        sample_->length = shape.length;
        sample_->loopStart = shape.loopStart;
        sample_->loopLength = shape.loopLength;
        sample_->loopType = shape.loopType;
        for (uint32_t i = 0; i < shape.length; ++i) sample_->data()[i] = shape.data.empty() ? 2 : shape.data[i];
        const uint32_t loopEnd = shape.loopStart + shape.loopLength;
        if (shape.loopType == xm::forwardLoop) sample_->data()[loopEnd] = sample_->data()[shape.loopStart];
        if (shape.loopType == xm::pingPongLoop) sample_->data()[loopEnd] = sample_->data()[loopEnd - 1];
    }
    // The Sample stays owned by this object and lives only as long as it does.
    Sample* get() const { return sample_; }

private:
    std::unique_ptr<unsigned char[]> storage_;
    Sample* sample_;
};

// A voice as the voice update leaves it; by default it plays forward at
// step 1.0 with its left level settled at 128 and its right level at 0.
struct VoiceSetup {
    // silent gives the voice no sample; MakeVoice turns it into a null pointer.
    bool silent = false;
    int32_t position = 0;
    uint32_t fraction = 0;
    uint32_t stepWhole = 1;
    uint32_t stepFraction = 0;
    uint8_t backward = 0;
    // A settled level is 128 times its target: target 1 pairs with level 128, target 0 with level
    // 0.
    int32_t levelLeft = 128;
    int32_t levelRight = 0;
    uint32_t targetLeft = 1;
    uint32_t targetRight = 0;
    uint16_t rampFramesLeft = 0;
    // In the cases the left target sits in the upper 16 bits, so 100 << 16 is a ramp toward left
    // 100 and right 0.
    uint32_t rampTargets = 0;
    int32_t rampStepLeft = 0;
    int32_t rampStepRight = 0;
};

// Copies each setup field onto a zeroed Voice; only the sample depends on silent.
Voice MakeVoice(const VoiceSetup& setup, Sample* sample) {
    Voice voice{};
    voice.sample = setup.silent ? nullptr : sample;
    voice.position = setup.position;
    voice.positionFraction = setup.fraction;
    voice.stepWhole = setup.stepWhole;
    voice.stepFraction = setup.stepFraction;
    voice.backward = setup.backward;
    voice.levelLeft = setup.levelLeft;
    voice.levelRight = setup.levelRight;
    voice.targetLeft = setup.targetLeft;
    voice.targetRight = setup.targetRight;
    voice.rampFramesLeft = setup.rampFramesLeft;
    voice.rampTargets = setup.rampTargets;
    voice.rampStepLeft = setup.rampStepLeft;
    voice.rampStepRight = setup.rampStepRight;
    return voice;
}

struct Outcome {
    bool unchanged = false;  // voice untouched and nothing mixed; nothing else is checked
    // An ended voice must have dropped its sample and zeroed its position and fraction.
    bool ended = false;
    int32_t position = 0;
    uint32_t fraction = 0;
    uint8_t backward = 0;
    // Optional fields are checked only when a case sets them.
    std::optional<int32_t> levelLeft = {};
    std::optional<int32_t> levelRight = {};
    std::optional<uint16_t> rampFramesLeft = {};
    std::optional<uint32_t> stepFraction = {};
};

struct FrameOutput {
    uint32_t frame;
    // The expected sums in the buffer for one frame, with a single voice mixed into a fresh
    // buffer.
    int64_t left;
    int64_t right;
};

struct MixCase {
    const char* name;
    SampleShape sample;
    VoiceSetup voice;
    uint32_t frames;
    Outcome expect;
    std::vector<FrameOutput> outputs = {};
    std::optional<uint32_t> silentFrom = {};  // frames from here to the end of the run add nothing
};

// Lets GoogleTest print a case by its name rather than by its bytes.
void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }

// A mixer at 48000 Hz with linear interpolation, the player's defaults.
std::unique_ptr<MixState> MakeMixer(Interpolation interpolation = Interpolation::linear, uint32_t rate = 48000) {
    // The tests that never clear the buffer rely on a freshly made MixState's buffer starting at
    // zero.
    auto mix = std::make_unique<MixState>();
    mix->settings = MakeMixSettings(rate, interpolation);
    return mix;
}

class Mixer : public ::testing::Test {
protected:
    // The fixture keeps only a pointer into the vector, so the vector must outlive every Mix call
    // that follows and must not grow.
    void UseVoices(std::vector<Voice>& voices) {
        voices_ = voices.data();
        voiceCount_ = static_cast<uint32_t>(voices.size());
    }
    // first is the frame of the block to start at and frames is how many to mix; the voices are
    // updated in place.
    void Mix(uint32_t first, uint32_t frames) { MixVoices(*mix, voices_, voiceCount_, first, frames); }
    // Needed because MixVoices adds into the buffer, so sums from earlier Mix calls would
    // otherwise remain.
    void ClearMix() { std::memset(mix->buffer, 0, sizeof mix->buffer); }
    std::vector<int64_t> MixedBlock() const { return {mix->buffer, mix->buffer + 2 * kBlockFrames}; }
    // Frame f's left sum sits at index 2f and its right sum at 2f + 1.
    int64_t Left(uint32_t frame) const { return mix->buffer[2 * frame]; }
    int64_t Right(uint32_t frame) const { return mix->buffer[2 * frame + 1]; }

    std::unique_ptr<MixState> mix = MakeMixer();
    Voice* voices_ = nullptr;
    uint32_t voiceCount_ = 0;
};

// One case a paragraph: its name, then its sample, voice and frames on one line.
// clang-format off
const std::vector<MixCase> kMixCases = {
    {"silent voice adds nothing and stays as it is",
     {}, {.silent = true, .position = 5, .stepWhole = 0, .levelLeft = 0, .targetLeft = 100}, 16,
     {.unchanged = true}},
    {"forward voice past the end of its sample is left alone",
     {.length = 10, .loopLength = 10}, {.position = 11, .stepWhole = 0, .targetLeft = 50}, 16,
     {.unchanged = true}},
    {"backward voice more than a frame below its loop start is left alone",
     {.length = 40, .loopStart = 10, .loopLength = 20, .loopType = xm::pingPongLoop}, {.position = 8, .backward = 1}, 16,
     {.unchanged = true}},
    {"backward voice past the end of its sample is left alone",
     {.length = 40, .loopStart = 10, .loopLength = 20, .loopType = xm::pingPongLoop}, {.position = 40, .fraction = 1, .backward = 1},
     16, {.unchanged = true}},

    {"ramp from 0 toward 100 on the left, first frame at the old level",
     {}, {.levelLeft = 0, .targetLeft = 100}, 130,
     {.position = 130, .levelLeft = 12800, .levelRight = 0, .rampFramesLeft = 0},
     {{0, 0, 0}, {1, 100, 0}, {2, 200, 0}, {127, 12700, 0}, {128, 12800, 0}, {129, 12800, 0}}},
    {"a running ramp goes on while its targets stay",
     {}, {.levelLeft = 6400, .targetLeft = 100, .rampFramesLeft = 64, .rampTargets = 100 << 16, .rampStepLeft = 100}, 70,
     {.position = 70, .levelLeft = 12800, .rampFramesLeft = 0},
     {{0, 6400, 0}, {63, 12700, 0}, {64, 12800, 0}, {69, 12800, 0}}},
    {"a target change mid-ramp starts 128 fresh frames from the level reached",
     {}, {.levelLeft = 6400, .targetLeft = 20, .rampFramesLeft = 64, .rampTargets = 100 << 16, .rampStepLeft = 100}, 130,
     {.position = 130, .levelLeft = 2560, .rampFramesLeft = 0},
     {{0, 6400, 0}, {1, 6370, 0}, {127, 2590, 0}, {128, 2560, 0}, {129, 2560, 0}}},
    {"ramp to 0 from a level off the grid ends below 0 and stays there",
     {}, {.levelLeft = 12801, .levelRight = 300, .targetLeft = 0, .targetRight = 2}, 300,
     {.position = 300, .levelLeft = -127, .levelRight = 172, .rampFramesLeft = 0},
     {{0, 12801, 300}, {1, 12700, 299}, {128, -127, 172}, {299, -127, 172}}},
    {"a level up to 127 below its target starts no ramp",
     {}, {.levelLeft = 12673, .targetLeft = 100}, 10,
     {.position = 10, .levelLeft = 12673, .rampFramesLeft = 0},
     {{0, 12673, 0}, {9, 12673, 0}}},

    {"one-shot sample mixes two frames and ends",
     {.length = 10, .loopLength = 10}, {.position = 8, .stepFraction = kHalf}, 6,
     {.ended = true},
     {{0, 128, 0}, {1, 64, 0}}, 2},
    {"one-shot voice standing on its end stops without mixing",
     {.length = 10, .loopLength = 10}, {.position = 10}, 4,
     {.ended = true}, {}, 0},
    {"loop type 3 ends at the loop end, not at the sample end",
     {.length = 40, .loopStart = 10, .loopLength = 20, .loopType = 3}, {.position = 28}, 5,
     {.ended = true},
     {{0, 128, 0}, {1, 128, 0}}, 2},

    {"forward loop wraps to the loop start keeping the fraction",
     {.length = 40, .loopStart = 10, .loopLength = 20, .loopType = xm::forwardLoop}, {.position = 29, .stepFraction = kHalf}, 1,
     {.position = 10, .fraction = kHalf}},
    {"forward loop goes on after the wrap",
     {.length = 40, .loopStart = 10, .loopLength = 20, .loopType = xm::forwardLoop}, {.position = 29, .stepFraction = kHalf}, 2,
     {.position = 12, .fraction = 0},
     {{0, 128, 0}, {1, 128, 0}}},
    {"forward loop shorter than the step wraps by whole loops",
     {.length = 20, .loopStart = 10, .loopLength = 2, .loopType = xm::forwardLoop}, {.position = 11, .stepWhole = 4, .stepFraction = kQuarter},
     1, {.position = 11, .fraction = kQuarter}},
    {"forward-loop voice started past the loop end plays to the sample end",
     {.length = 40, .loopStart = 10, .loopLength = 20, .loopType = xm::forwardLoop}, {.position = 38}, 3,
     {.position = 21, .fraction = 0},
     {{0, 128, 0}, {1, 128, 0}, {2, 128, 0}}},

    // A ping-pong loop turns about half a frame before its end (P = 2 x end
    // - 1 - P) and half a frame before its start, keeping the fraction and
    // the overshoot; a backward voice plays down to a frame below the loop
    // start, all on the loop start's value (test: PingPongUnrolled).
    {"ping-pong reflects at the loop end half a frame before it",
     {.length = 40, .loopStart = 10, .loopLength = 20, .loopType = xm::pingPongLoop},
     {.position = 28, .fraction = kQuarter, .stepFraction = kHalf}, 2,
     {.position = 27, .fraction = 3 * kQuarter, .backward = 1}},
    {"ping-pong plays on below a loop starting at 0, down to a frame below it",
     {.length = 20, .loopStart = 0, .loopLength = 20, .loopType = xm::pingPongLoop},
     {.position = 1, .fraction = kQuarter, .stepFraction = kHalf, .backward = 1}, 1,
     {.position = -1, .fraction = 3 * kQuarter, .backward = 1}},
    {"ping-pong goes on forward after reflecting at 0",
     {.length = 20, .loopStart = 0, .loopLength = 20, .loopType = xm::pingPongLoop},
     {.position = 1, .fraction = kQuarter, .stepFraction = kHalf, .backward = 1}, 3,
     {.position = 2, .fraction = kQuarter, .backward = 0},
     {{0, 128, 0}, {1, 128, 0}, {2, 128, 0}}},
    {"ping-pong landing exactly on the loop start plays it, then turns back onto it",
     {.length = 40, .loopStart = 10, .loopLength = 20, .loopType = xm::pingPongLoop}, {.position = 12, .backward = 1}, 3,
     {.position = 10, .fraction = 0, .backward = 0}},
    {"ping-pong landing exactly on frame 0 plays it and turns a frame below",
     {.length = 20, .loopStart = 0, .loopLength = 20, .loopType = xm::pingPongLoop}, {.position = 2, .backward = 1}, 3,
     {.position = 0, .fraction = 0, .backward = 0},
     {{0, 128, 0}, {1, 128, 0}, {2, 128, 0}}},
    {"ping-pong standing on its loop end at the sample end turns at once",
     {.length = 30, .loopStart = 10, .loopLength = 20, .loopType = xm::pingPongLoop}, {.position = 30}, 1,
     {.position = 28, .fraction = 0, .backward = 1}},
    {"ping-pong step over the whole loop reflects a forward voice until inside",
     {.length = 20, .loopStart = 10, .loopLength = 2, .loopType = xm::pingPongLoop}, {.position = 11, .stepWhole = 5}, 1,
     {.position = 11, .fraction = 0, .backward = 1}},
    {"ping-pong step over the whole loop reflects a backward voice until inside",
     {.length = 20, .loopStart = 10, .loopLength = 2, .loopType = xm::pingPongLoop},
     {.position = 10, .fraction = kHalf, .stepWhole = 5, .backward = 1}, 1,
     {.position = 9, .fraction = kHalf, .backward = 1}},

    {"a step of 0 holds the voice on its frame",
     {}, {.position = 3, .stepWhole = 0, .stepFraction = 0}, 2,
     {.position = 3, .fraction = 0, .stepFraction = 0},
     {{0, 128, 0}, {1, 128, 0}}},
    {"a step of 31 units is replaced",
     {}, {.stepWhole = 0, .stepFraction = 31}, 2,
     {.position = 0, .fraction = 2 * 3579136u, .stepFraction = 3579136u}},
    {"a step of 32 units is kept",
     {}, {.stepWhole = 0, .stepFraction = 32}, 2,
     {.position = 0, .fraction = 64, .stepFraction = 32}},
};
// clang-format on

class MixerCases : public Mixer, public ::testing::WithParamInterface<MixCase> {};

// Each case mixes its voice once and checks the outcome. In "one-shot sample mixes two frames and
// ends", the voice starts at 8 with step 1.5. It mixes frame 0 at 8 (value 2, so 128) and frame 1
// at 9.5, halfway between 2 and the zero spare, so 64. Its next position, 11, is past the end of
// the 10-frame sample, so the voice ends and frames 2 on stay silent.
TEST_P(MixerCases, PlaysAndEndsAsExpected) {
    const MixCase& c = GetParam();
    TestSample sample(c.sample);
    // The voice under test is the second of its pair, so a mixer that visits
    // only one voice per channel misses it.
    std::vector<Voice> voices = {MakeVoice({.silent = true}, nullptr), MakeVoice(c.voice, sample.get())};
    // The copy is taken before mixing, so an unchanged case can compare every byte of the voice.
    const Voice before = voices[1];
    UseVoices(voices);

    // In "ping-pong reflects at the loop end" the loop runs from 10 to 30. From 28.25 at step 1.5
    // the voice reaches 29.75, then 31.25, which turns to 2 x 30 - 1 - 31.25 = 27.75 going
    // backward: position 27 with a fraction of 3 x kQuarter.
    Mix(0, c.frames);

    const Voice& after = voices[1];
    if (c.expect.unchanged) {
        EXPECT_EQ(std::memcmp(&before, &after, sizeof(Voice)), 0);
    } else if (c.expect.ended) {
        EXPECT_EQ(after.sample, nullptr);
        EXPECT_EQ(after.position, 0);
        EXPECT_EQ(after.positionFraction, 0u);
    } else {
        EXPECT_EQ(after.sample, sample.get());
        EXPECT_EQ(after.position, c.expect.position);
        EXPECT_EQ(after.positionFraction, c.expect.fraction);
        EXPECT_EQ(after.backward, c.expect.backward);
    }
    // In "ramp to 0 from a level off the grid", the left steps by -101 a frame, so after 128
    // frames it reaches 12801 - 12928 = -127. The right goes from 300 toward 256 at -1 a frame and
    // reaches 172. Each ramp then stops there, short of its target.
    if (c.expect.levelLeft) {
        EXPECT_EQ(after.levelLeft, *c.expect.levelLeft);
    }
    if (c.expect.levelRight) {
        EXPECT_EQ(after.levelRight, *c.expect.levelRight);
    }
    if (c.expect.rampFramesLeft) {
        EXPECT_EQ(after.rampFramesLeft, *c.expect.rampFramesLeft);
        // A finished ramp must also leave both per-frame steps at zero.
        if (*c.expect.rampFramesLeft == 0) {
            EXPECT_EQ(after.rampStepLeft, 0);
            EXPECT_EQ(after.rampStepRight, 0);
        }
    }
    // A step of 31 fraction units is replaced by 3579136 units, while 32 is kept; two frames at
    // the kept step leave a fraction of 64.
    if (c.expect.stepFraction) {
        EXPECT_EQ(after.stepFraction, *c.expect.stepFraction);
    }

    for (const FrameOutput& out : c.outputs) {
        EXPECT_EQ(Left(out.frame), out.left) << "frame " << out.frame;
        EXPECT_EQ(Right(out.frame), out.right) << "frame " << out.frame;
    }
    // Frames from silentFrom, or from the end of the run when it is unset, to the end of the block
    // must hold nothing; for an unchanged case the whole block must.
    const uint32_t silentFrom = c.expect.unchanged ? 0 : c.silentFrom.value_or(c.frames);
    for (uint32_t frame = silentFrom; frame < kBlockFrames; ++frame) {
        ASSERT_EQ(Left(frame), 0) << "frame " << frame;
        ASSERT_EQ(Right(frame), 0) << "frame " << frame;
    }
}

// Test names may hold only letters and digits here, so the case name is stripped of spaces,
// hyphens and every other character.
std::string CaseName(const ::testing::TestParamInfo<MixCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, MixerCases, ::testing::ValuesIn(kMixCases), CaseName);

// One frame of a two-frame sample {s0, s1} at the given fraction, mixed with
// a settled left level: the exact rounding of interpolation and scaling.
struct ExactCase {
    int16_t s0;
    int16_t s1;
    uint32_t fraction;
    int32_t level;
    uint32_t target;  // the target at which `level` is settled
    int64_t left;
};

// Mirrored pairs pin the rounding direction: swapping the two frames gives 49 and -50, 6399 and
// -6400, and at level -127 gives -6349 and 6350. The results are therefore not symmetric about
// zero. At kHalf, 32767 and -32768 average to -0.5, and -0.5 x 16256 / 2 is exactly -4064.
TEST_F(Mixer, InterpolationAndScalingRoundExactly) {
    const ExactCase cases[] = {
        // floor(-1/2^25) is -1 and C(-65) is -1: truncation would give 0 twice over
        {-1, -2, 2, 1, 1, -1},
        {-100, 100, 0xFFFFFFFFu, 1, 1, 49},
        {100, -100, 0xFFFFFFFFu, 1, 1, -50},
        {-100, 100, 0xFFFFFFFFu, 128, 1, 6399},
        {100, -100, 0xFFFFFFFFu, 128, 1, -6400},
        {-100, 100, 0xFFFFFFFFu, -127, 0, -6349},
        {100, -100, 0xFFFFFFFFu, -127, 0, 6350},
        {32767, -32768, kHalf, 16256, 127, -4064},
        {-32768, 32767, 0xFFFFFFFFu, 16256, 127, 266330049},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s0 << " " << c.s1 << " " << c.fraction << " " << c.level);
        ClearMix();
        // The voice sits on frame 0 with the given fraction, so only s0 and s1 enter the
        // interpolated value.
        TestSample sample({.length = 2, .loopLength = 2, .data = {c.s0, c.s1}});
        std::vector<Voice> voices = {
            MakeVoice({.fraction = c.fraction, .levelLeft = c.level, .targetLeft = c.target}, sample.get()),
            MakeVoice({.silent = true}, nullptr)};
        UseVoices(voices);
        Mix(0, 1);
        EXPECT_EQ(Left(0), c.left);
        EXPECT_EQ(Right(0), 0);
    }
}

// A mix of voices with ramps, loops of every kind, a one-shot end inside
// the block and a zero step, so that events fall all over the block.
struct Ensemble {
    std::vector<TestSample> samples;
    std::vector<Voice> voices;
};

// The noise comes from a linear congruential generator with a fixed seed, so every ensemble built
// in a test holds the same data.
Ensemble MakeEnsemble() {
    std::vector<int16_t> noise(300);
    uint32_t seed = 12345;
    for (int16_t& value : noise) {
        seed = seed * 1103515245u + 12345u;
        value = static_cast<int16_t>(seed >> 16);
    }
    auto first = [&](uint32_t n) { return std::vector<int16_t>(noise.begin(), noise.begin() + n); };
    Ensemble e;
    e.samples.reserve(5);
    e.samples.emplace_back(
        SampleShape{.length = 60, .loopStart = 5, .loopLength = 40, .loopType = xm::pingPongLoop, .data = first(60)});
    e.samples.emplace_back(
        SampleShape{.length = 20, .loopStart = 3, .loopLength = 14, .loopType = xm::forwardLoop, .data = first(20)});
    e.samples.emplace_back(SampleShape{.length = 300, .loopLength = 300, .data = first(300)});
    e.samples.emplace_back(
        SampleShape{.length = 9, .loopStart = 2, .loopLength = 3, .loopType = xm::pingPongLoop, .data = first(9)});
    e.samples.emplace_back(
        SampleShape{.length = 50, .loopStart = 0, .loopLength = 50, .loopType = xm::forwardLoop, .data = first(50)});
    // The voices are a ping-pong voice ramping up from silence, a forward-loop voice ramping both
    // sides, and a one-shot voice at 0.6 a frame from 17 that passes the end of its 300 frames
    // after about 470 frames. Then come an empty voice, a backward ping-pong voice on a nine-frame
    // sample, and a voice held still by a zero step while it ramps.
    e.voices = {
        MakeVoice({.stepWhole = 1, .stepFraction = 0x5EB851ECu, .levelLeft = 0, .targetLeft = 90, .targetRight = 30},
                  e.samples[0].get()),
        MakeVoice({.position = 4,
                   .fraction = 77,
                   .stepWhole = 2,
                   .stepFraction = 0xB5C28F5Cu,
                   .levelLeft = 5000,
                   .levelRight = 9000,
                   .targetLeft = 10,
                   .targetRight = 127},
                  e.samples[1].get()),
        MakeVoice({.position = 17,
                   .stepWhole = 0,
                   .stepFraction = 0x9999999Au,
                   .levelLeft = 12800,
                   .levelRight = 3000,
                   .targetLeft = 100,
                   .targetRight = 20},
                  e.samples[2].get()),
        MakeVoice({.silent = true}, nullptr),
        MakeVoice({.position = 4,
                   .fraction = 0x12345678u,
                   .stepWhole = 3,
                   .stepFraction = 0x4CCCCCCDu,
                   .backward = 1,
                   .levelLeft = 16256,
                   .levelRight = 16256,
                   .targetLeft = 127,
                   .targetRight = 0},
                  e.samples[3].get()),
        MakeVoice({.position = 49,
                   .fraction = 0x80000000u,
                   .stepWhole = 0,
                   .stepFraction = 0,
                   .levelLeft = 700,
                   .levelRight = 0,
                   .targetLeft = 0,
                   .targetRight = 64},
                  e.samples[4].get()),
    };
    return e;
}

// Mixes consecutive pieces into one fresh buffer, starting each piece where the last one ended,
// and returns the whole block.
std::vector<int64_t> MixInPieces(Ensemble& e, const std::vector<uint32_t>& pieces) {
    std::unique_ptr<MixState> mix = MakeMixer();
    uint32_t first = 0;
    for (uint32_t count : pieces) {
        MixVoices(*mix, e.voices.data(), static_cast<uint32_t>(e.voices.size()), first, count);
        first += count;
    }
    return {mix->buffer, mix->buffer + 2 * kBlockFrames};
}

TEST_F(Mixer, SplittingARunChangesNothing) {
    Ensemble whole = MakeEnsemble();
    const std::vector<int64_t> expected = MixInPieces(whole, {kBlockFrames});
    // The one-shot voice must end inside the block, so that the splits fall on both sides of its
    // end.
    ASSERT_EQ(whole.voices[2].sample, nullptr) << "the one-shot voice should end inside the block";

    // Each list of pieces covers the block: 1 + 127 + 128 + 5 + 300 + 463 and 500 + 524 are both
    // 1024, and the last list is one frame at a time.
    std::vector<uint32_t> singleFrames(kBlockFrames, 1);
    for (const std::vector<uint32_t>& pieces :
         {std::vector<uint32_t>{1, 127, 128, 5, 300, 463}, std::vector<uint32_t>{500, 524}, singleFrames}) {
        SCOPED_TRACE(testing::Message() << pieces.size() << " pieces");
        Ensemble split = MakeEnsemble();
        EXPECT_EQ(MixInPieces(split, pieces), expected);
        // After the same frames, the voices must also end in the same state.
        for (size_t i = 0; i < whole.voices.size(); ++i) {
            // The sample pointers differ between the two ensembles; compare
            // everything else.
            Voice a = whole.voices[i];
            Voice b = split.voices[i];
            EXPECT_EQ(a.sample == nullptr, b.sample == nullptr) << "voice " << i;
            a.sample = b.sample = nullptr;
            EXPECT_EQ(std::memcmp(&a, &b, sizeof(Voice)), 0) << "voice " << i;
        }
    }
}

// Settled voices, whose frames the mixer may take several at a time, must
// add the same in one run as frame by frame: forward and backward, at
// fractional steps and beyond 1, on full-scale and noisy data, at the
// loudest and the softest whole levels and at levels in between.
TEST_F(Mixer, SettledVoicesMixTheSameInOneRunAsFrameByFrame) {
    // Every seventh frame is full scale, -32768 at even indices and 32767 at odd ones, among noise
    // values.
    std::vector<int16_t> data(4000);
    uint32_t seed = 777;
    for (size_t i = 0; i < data.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = i % 7 == 0 ? static_cast<int16_t>(i % 2 ? 32767 : -32768) : static_cast<int16_t>(seed >> 16);
    }
    TestSample sample({.length = 4000, .loopStart = 0, .loopLength = 4000, .data = data});
    // Each setup is settled: its level is 128 times its target, or up to 127 below it, so no ramp
    // starts (5120 - 5000 = 120, 16256 - 16255 = 1). The steps run from about 0.24 to 2.73 frames,
    // and the second voice plays backward from near the sample end.
    const VoiceSetup setups[] = {
        {.position = 3,
         .fraction = 0x9E3779B9u,
         .stepWhole = 0,
         .stepFraction = 0x6A09E667u,
         .levelLeft = 32640,
         .levelRight = 128,
         .targetLeft = 255,
         .targetRight = 1},
        {.position = 3990,
         .fraction = 0xFFFFFFFFu,
         .stepWhole = 2,
         .stepFraction = 0xBB67AE85u,
         .backward = 1,
         .levelLeft = 16256,
         .levelRight = 0,
         .targetLeft = 127,
         .targetRight = 0},
        {.position = 10,
         .fraction = 1,
         .stepWhole = 1,
         .stepFraction = 0,
         .levelLeft = 5000,
         .levelRight = 16255,
         .targetLeft = 40,
         .targetRight = 127},
        {.position = 0,
         .fraction = 0,
         .stepWhole = 0,
         .stepFraction = 0x3C6EF372u,
         .levelLeft = 0,
         .levelRight = 8192,
         .targetLeft = 0,
         .targetRight = 64},
    };
    for (const VoiceSetup& setup : setups) {
        SCOPED_TRACE(testing::Message() << "voice at " << setup.position);
        std::vector<Voice> whole = {MakeVoice(setup, sample.get()), MakeVoice({.silent = true}, nullptr)};
        UseVoices(whole);
        ClearMix();
        Mix(0, kBlockFrames);
        const std::vector<int64_t> expected = MixedBlock();
        std::vector<Voice> single = {MakeVoice(setup, sample.get()), MakeVoice({.silent = true}, nullptr)};
        UseVoices(single);
        ClearMix();
        // One call per frame, each starting where the last one ended, compared against the single
        // run above.
        for (uint32_t frame = 0; frame < kBlockFrames; ++frame) Mix(frame, 1);
        EXPECT_EQ(MixedBlock(), expected);
        EXPECT_EQ(std::memcmp(&whole[0], &single[0], sizeof(Voice)), 0);
    }
}

// 128 voices at full positive scale and level 16256 each add 64 x 32767 x 16256 / 128 = 266330176
// a frame. Their sum, 34090262528, is far past INT32_MAX, and the buffer must hold it exactly.
TEST_F(Mixer, SumsOfManyLoudVoicesDoNotWrap) {
    TestSample loud({.length = 100,
                     .loopStart = 0,
                     .loopLength = 100,
                     .loopType = xm::forwardLoop,
                     .data = std::vector<int16_t>(100, 32767)});
    std::vector<Voice> voices(
        128, MakeVoice({.levelLeft = 16256, .levelRight = 16256, .targetLeft = 127, .targetRight = 127}, loud.get()));
    UseVoices(voices);
    Mix(0, 4);
    const int64_t oneVoice = int64_t{64} * 32767 * 16256 / 128;
    for (uint32_t frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(Left(frame), 128 * oneVoice);
        EXPECT_EQ(Right(frame), 128 * oneVoice);
    }
    EXPECT_GT(Left(0), int64_t{INT32_MAX});
}

TEST_F(Mixer, NeverWritesPastTheBlock) {
    TestSample sample({});
    std::vector<Voice> voices = {MakeVoice({}, sample.get()), MakeVoice({.silent = true}, nullptr)};
    UseVoices(voices);
    // A run of 100 frames from frame 1000 is cut at the block end, 1024: only 24 frames are mixed
    // and the voice moves 24 frames, not 100.
    Mix(1000, 100);
    EXPECT_EQ(Left(999), 0);
    EXPECT_EQ(Left(1000), 128);
    EXPECT_EQ(Left(1023), 128);
    EXPECT_EQ(voices[0].position, 24);
    // A run starting at the block end mixes nothing and leaves the voice where it was.
    Mix(kBlockFrames, 5);
    EXPECT_EQ(voices[0].position, 24);
}

// --- Interpolations ---------------------------------------------------------

struct InterpolationCase {
    const char* name;
    Interpolation interpolation;
    std::vector<int16_t> data;
    uint32_t stepFraction;       // the step is this much of a frame
    std::vector<int64_t> lefts;  // 64 x the value of each frame, at level 128
};

void PrintTo(const InterpolationCase& c, std::ostream* os) { *os << c.name; }

class MixerInterpolation : public Mixer, public ::testing::WithParamInterface<InterpolationCase> {};

TEST_P(MixerInterpolation, GivesTheValueBetweenFrames) {
    const InterpolationCase& c = GetParam();
    // Replaces the fixture's mixer with one using the case's interpolation.
    mix = MakeMixer(c.interpolation);
    TestSample sample({.length = static_cast<uint32_t>(c.data.size()),
                       .loopLength = static_cast<uint32_t>(c.data.size()),
                       .data = c.data});
    // With a step of half a frame, every other mixed frame falls halfway between two sample
    // frames. Linear gives 15 between 10 and 20 (960 = 64 x 15), while nearest holds 10 (640).
    std::vector<Voice> voices = {MakeVoice({.stepWhole = 0, .stepFraction = c.stepFraction}, sample.get()),
                                 MakeVoice({.silent = true}, nullptr)};
    UseVoices(voices);
    Mix(0, static_cast<uint32_t>(c.lefts.size()));
    for (uint32_t frame = 0; frame < c.lefts.size(); ++frame) EXPECT_EQ(Left(frame), c.lefts[frame]) << frame;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MixerInterpolation,
    ::testing::Values(
        // Each frame held until the next.
        InterpolationCase{"NearestHoldsEachFrame",
                          Interpolation::nearest,
                          {10, 20, 30, 40},
                          kHalf,
                          {640, 640, 1280, 1280, 1920, 1920}},
        InterpolationCase{
            "LinearDrawsLines", Interpolation::linear, {10, 20, 30, 40}, kHalf, {640, 960, 1280, 1600, 1920, 2240}},
        // On a straight line the spline is the line; on the frames it is the frames.
        InterpolationCase{"CubicFollowsAStraightLine",
                          Interpolation::cubic,
                          {1000, 1100, 1200, 1300, 1400, 1500},
                          kHalf,
                          {64000, 66800, 70400, 73600, 76800, 80000}},
        // Through 0, 100, 0, -100, 0: at half a frame past 100 it bends above the line.
        InterpolationCase{"CubicBendsThroughTheFrames",
                          Interpolation::cubic,
                          {0, 100, 0, -100, 0, 100},
                          kHalf,
                          {0, 3600, 6400, 4000, 0, -4000}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Rates ---------------------------------------------------------------------

// A change of level takes the same time at every rate: 128 frames at 48000 Hz.
TEST(MixSettings, RampsLastTheSameTimeAtEveryRate) {
    // The ramp length is 128 x rate / 48000 rounded to the nearest frame: 44100 Hz gives 117.6, so
    // 118, and 8000 Hz gives 21.3, so 21.
    const std::pair<uint32_t, uint16_t> cases[] = {{48000, 128}, {44100, 118}, {96000, 256}, {8000, 21}, {192000, 512}};
    for (const auto& [rate, frames] : cases)
        EXPECT_EQ(MakeMixSettings(rate, Interpolation::linear).rampFrames, frames) << rate << " Hz";
}

// Ramps of other lengths than 128 frames end on their targets exactly, and
// even a change of one volume step moves the level.
TEST_F(Mixer, RampsAtOtherRatesEndOnTheirTargets) {
    // At 44100 Hz the 118-frame ramp must still land exactly on 12800 and 128, although 12800 /
    // 118 is not a whole number.
    for (uint32_t rate : {44100u, 96000u, 192000u}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        mix = MakeMixer(Interpolation::linear, rate);
        const uint16_t rampFrames = mix->settings.rampFrames;
        TestSample sample({.length = 5000, .loopLength = 5000});
        std::vector<Voice> voices = {
            MakeVoice({.levelLeft = 0, .levelRight = 0, .targetLeft = 100, .targetRight = 1}, sample.get()),
            MakeVoice({.silent = true}, nullptr)};
        UseVoices(voices);
        Mix(0, rampFrames);
        EXPECT_EQ(voices[0].levelLeft, 100 * 128);
        EXPECT_EQ(voices[0].levelRight, 128);
        EXPECT_EQ(voices[0].rampFramesLeft, 0);
        // One step up is 128 level units, fewer than one unit a frame over the 512-frame ramp at
        // 192000 Hz, yet a ramp must still start.
        voices[0].targetLeft = 101;
        Mix(rampFrames, 4);
        EXPECT_EQ(voices[0].rampFramesLeft, rampFrames - 4) << "one step up still ramps";
    }
}

// A muted channel's voices play on, unheard, so they are in step when heard
// again.
TEST_F(Mixer, MutedChannelsPlayOnUnheard) {
    TestSample sample({});
    std::vector<Voice> voices = {MakeVoice({}, sample.get()), MakeVoice({.silent = true}, nullptr),
                                 MakeVoice({}, sample.get()), MakeVoice({.silent = true}, nullptr)};
    UseVoices(voices);
    // Voices come in pairs per channel, so bit 0 mutes channel 0 (voices 0 and 1), while voice 2
    // on channel 1 still sounds.
    mix->mutedChannels = 0b01;
    Mix(0, 10);
    EXPECT_EQ(Left(0), 128) << "only channel 1 is heard";
    // Both playing voices advance ten frames, heard or not.
    EXPECT_EQ(voices[0].position, 10);
    EXPECT_EQ(voices[2].position, 10);
}

}  // namespace

// A ping-pong loop plays as its forward half followed by a reversed copy of
// it, as a forward loop twice as long does: a sample of noise and the
// negated unrolled copy, mixed together, cancel below -90 dBFS over many
// passes, whatever the step leaves between frames and wherever the loop
// starts (frame 0 included).
struct UnrolledCase {
    uint32_t loopStart;
    uint32_t loopLength;
    uint32_t stepWhole;
    uint32_t stepFraction;
};

class PingPongUnrolled : public ::testing::TestWithParam<UnrolledCase> {};

// The copy holds the first loopEnd frames, then the loop's frames again from the last down to
// loopStart, all negated. It loops forward from loopStart over twice the loop length. A loop of 37
// frames from 3 gives 40 + 37 = 77 frames, looping from 3 to 77.
TEST_P(PingPongUnrolled, CancelsItsUnrolledCopy) {
    const UnrolledCase c = GetParam();
    const uint32_t loopEnd = c.loopStart + c.loopLength;
    std::vector<int16_t> forward(loopEnd);
    uint32_t seed = 2024;
    for (int16_t& value : forward) {
        seed = seed * 1103515245u + 12345u;
        // seed >> 16 is at most 65535, so the remainder runs from 0 to 29999.
        value = static_cast<int16_t>(static_cast<int32_t>(seed >> 16) % 30000);
    }
    std::vector<int16_t> unrolled(forward.begin(), forward.end());
    // The test i-- > loopStart counts from loopEnd - 1 down to loopStart, and the loop exits even
    // when loopStart is 0.
    for (uint32_t i = loopEnd; i-- > c.loopStart;) unrolled.push_back(forward[i]);
    for (int16_t& value : unrolled) value = static_cast<int16_t>(-value);
    TestSample pingPong(SampleShape{.length = loopEnd,
                                    .loopStart = c.loopStart,
                                    .loopLength = c.loopLength,
                                    .loopType = xm::pingPongLoop,
                                    .data = forward});
    TestSample copy(SampleShape{.length = static_cast<uint32_t>(unrolled.size()),
                                .loopStart = c.loopStart,
                                .loopLength = 2 * c.loopLength,
                                .loopType = xm::forwardLoop,
                                .data = unrolled});
    // Both voices start at frame 0 and step alike. While the ping-pong voice plays its loop
    // backward, the copy plays the reversed frames forward, so the two sums cancel.
    std::vector<Voice> voices = {MakeVoice({.stepWhole = c.stepWhole, .stepFraction = c.stepFraction}, pingPong.get()),
                                 MakeVoice({.stepWhole = c.stepWhole, .stepFraction = c.stepFraction}, copy.get())};
    std::unique_ptr<MixState> mix = MakeMixer();
    double sumOfSquares = 0;
    const int blocks = 64;
    for (int block = 0; block < blocks; ++block) {
        // Each block is cleared and measured on its own, while the voices carry their positions
        // from block to block.
        std::memset(mix->buffer, 0, sizeof mix->buffer);
        MixVoices(*mix, voices.data(), 2, 0, kBlockFrames);
        for (uint32_t f = 0; f < kBlockFrames; ++f) sumOfSquares += double(mix->buffer[2 * f]) * mix->buffer[2 * f];
    }
    // Full scale: a sample value of 32768 at level 128 mixes as 32768 x 64.
    const double rms = std::sqrt(sumOfSquares / (blocks * kBlockFrames)) / (32768.0 * 64);
    // Counts passes over the loop in either direction. For example, 65536 frames at a step of 1.0
    // over a 100-frame loop make about 327 passes; more than 100 are required, so the turns come
    // up often.
    const double passes = blocks * kBlockFrames * (c.stepWhole + c.stepFraction / 4294967296.0) / (2.0 * c.loopLength);
    EXPECT_GT(passes, 100);
    // -90 dBFS is an amplitude ratio of 10^-4.5, about 3.2e-5 of full scale.
    EXPECT_LT(rms, std::pow(10.0, -90 / 20.0)) << 20 * std::log10(rms) << " dBFS";
}

// The steps include a whole frame and a fraction just over three quarters (0xC0000001); the loops
// include two that start at 0 and a 5-frame loop stepped over by more than 7 frames.
INSTANTIATE_TEST_SUITE_P(Loops, PingPongUnrolled,
                         ::testing::Values(UnrolledCase{10, 100, 1, 0}, UnrolledCase{10, 100, 1, 0x5EB851ECu},
                                           UnrolledCase{0, 100, 0, 0xC0000001u}, UnrolledCase{3, 37, 2, 0x4CCCCCCDu},
                                           UnrolledCase{0, 5, 7, 0x12345678u}));
