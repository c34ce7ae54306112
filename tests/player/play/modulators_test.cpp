// The modulators the volume column and the effect column share: vibrato,
// tremolo, tone portamento and tremor.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "play/modulators.h"
#include "song/channel.h"
#include "play_fixtures.h"
#include "song/song.h"

using namespace modplayer;

namespace {

// A tone portamento's glissando needs the song's frequency mode.
const Song kSong = SongWithFlags(xm::kLinearFrequencies);

std::vector<int32_t> RunVibrato(Channel& channel, int ticks) {
    std::vector<int32_t> offsets;
    for (int tick = 0; tick < ticks; ++tick) {
        channel.updateFlags = 0;
        VibratoStep(channel);
        EXPECT_EQ(channel.updateFlags, kUpdatePeriod);
        offsets.push_back(channel.periodOffset);
    }
    return offsets;
}

std::vector<int32_t> RunTremolo(Channel& channel, int ticks) {
    std::vector<int32_t> offsets;
    for (int tick = 0; tick < ticks; ++tick) {
        channel.updateFlags = 0;
        TremoloStep(channel);
        EXPECT_EQ(channel.updateFlags, kUpdateVolume);
        offsets.push_back(channel.tremolo.volumeOffset);
    }
    return offsets;
}

// The offsets are added to the period: the pitch goes down first.
TEST(Oscillator, SineVibratoRepeatsEverySixteenTicksAtSpeedFour) {
    Channel channel{};
    channel.vibrato.speed = 4;
    channel.vibrato.depth = 8;
    const std::vector<int32_t> cycle{0, 24, 45, 58, 63, 58, 45, 24, 0, -24, -45, -58, -63, -58, -45, -24};
    std::vector<int32_t> twice = cycle;
    twice.insert(twice.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(RunVibrato(channel, 32), twice);
}

// A square of 255 x 15 >> 6 = 59 above and below the volume, the result held
// within 0..64.
TEST(Oscillator, SquareTremoloOfDepth15) {
    Channel channel{};
    channel.volume = 32;
    channel.tremolo.speed = 1;
    channel.tremolo.depth = 15;
    channel.tremolo.control = 2;
    std::vector<int32_t> expected(32, 32);
    expected.insert(expected.end(), 32, -32);
    EXPECT_EQ(RunTremolo(channel, 64), expected);
    EXPECT_EQ(channel.tremolo.position, 0);
}

TEST(Oscillator, EachControlPicksItsOwnWaveform) {
    Channel channel{};
    channel.tremolo.control = 2;  // square tremolo, sine vibrato
    channel.vibrato.control = 0;
    channel.vibrato.position = channel.tremolo.position = 4;
    channel.vibrato.depth = channel.tremolo.depth = 15;
    VibratoStep(channel);
    TremoloStep(channel);
    EXPECT_EQ(channel.periodOffset, 97 * 15 >> 5);
    EXPECT_EQ(channel.tremolo.volumeOffset, 59);

    channel.tremolo.control = 0;  // sine tremolo, square vibrato
    channel.vibrato.control = 3;
    channel.vibrato.position = channel.tremolo.position = 4;
    VibratoStep(channel);
    TremoloStep(channel);
    EXPECT_EQ(channel.periodOffset, 119);
    EXPECT_EQ(channel.tremolo.volumeOffset, 49 * 15 >> 5);
}

// Depth 15 swings the period by 119 units, almost two semitones, either way.
TEST(Oscillator, VibratoExtremesAtDepth15) {
    Channel channel{};
    channel.vibrato.speed = 1;
    channel.vibrato.depth = 15;
    channel.vibrato.control = 2;
    const std::vector<int32_t> offsets = RunVibrato(channel, 64);
    EXPECT_EQ(offsets.front(), 119);
    EXPECT_EQ(offsets.back(), -119);
}

struct VibratoCase {
    uint8_t waveform;
    uint8_t position;
    int32_t offset;  // at depth 15
};

void PrintTo(const VibratoCase& c, std::ostream* os) {
    *os << "waveform " << int{c.waveform} << " position " << int{c.position};
}

class VibratoOffsetTest : public ::testing::TestWithParam<VibratoCase> {};

TEST_P(VibratoOffsetTest, ShapeTimesDepthOver32) {
    const VibratoCase& c = GetParam();
    EXPECT_EQ(VibratoOffset(c.position, 15, c.waveform), c.offset);
}

// The ramp rises through both halves of the cycle, from 0 to its top and
// from its bottom back toward 0. Pinned against libopenmpt by the fixture
// RampVibratoRisesInItsFirstHalf.
INSTANTIATE_TEST_SUITE_P(Shapes, VibratoOffsetTest,
                         ::testing::Values(VibratoCase{0, 0, 0}, VibratoCase{0, 8, 84}, VibratoCase{0, 16, 119},
                                           VibratoCase{0, 40, -84}, VibratoCase{0, 48, -119}, VibratoCase{1, 0, 0},
                                           VibratoCase{1, 16, 60}, VibratoCase{1, 31, 116}, VibratoCase{1, 32, -119},
                                           VibratoCase{1, 63, -3}, VibratoCase{2, 0, 119}, VibratoCase{2, 32, -119},
                                           VibratoCase{3, 31, 119}, VibratoCase{3, 63, -119}));

// --- Tone portamento ---

struct PortaCase {
    int32_t period;
    int32_t target;
    uint8_t speed;
    std::vector<int32_t> periods;
    uint8_t raisesPeriod = 0;  // the target was reached from a higher period before
};

void PrintTo(const PortaCase& c, std::ostream* os) {
    *os << "period " << c.period << " to " << c.target << " speed " << int{c.speed};
}

class TonePortaTest : public ::testing::TestWithParam<PortaCase> {};

TEST_P(TonePortaTest, MovesTowardTheTargetAndStopsOnIt) {
    const PortaCase& c = GetParam();
    Channel channel{};
    channel.period = c.period;
    channel.portamento.target = c.target;
    channel.portamento.toneSpeed = c.speed;
    channel.portamento.raisesPeriod = c.raisesPeriod;
    std::vector<int32_t> periods;
    for (size_t tick = 0; tick < c.periods.size(); ++tick) {
        channel.updateFlags = 0;
        TonePortaStep(kSong, channel);
        EXPECT_EQ(channel.updateFlags, kUpdatePeriod);
        periods.push_back(channel.period);
    }
    EXPECT_EQ(periods, c.periods);
}

// Reaching the target from a higher period turns the slide to raising the
// period: from a higher period again it lands on the target at once, from a
// lower one it climbs step by step (the fixtures
// TonePortamentoSnapsBackAfterReachingItsTargetFromBelow and
// TonePortamentoFallsBackAfterReachingItsTargetFromBelow).
TEST(TonePorta, ReachingTheTargetFromAboveTurnsTheSlideToRaiseThePeriod) {
    Channel channel{};
    channel.period = 1000;
    channel.portamento.target = 900;
    channel.portamento.toneSpeed = 30;
    TonePortaStep(kSong, channel);
    EXPECT_EQ(channel.portamento.raisesPeriod, 1);
    EXPECT_EQ(channel.period, 900);
    channel.period = 990;
    TonePortaStep(kSong, channel);
    EXPECT_EQ(channel.period, 900);
    channel.period = 700;
    TonePortaStep(kSong, channel);
    EXPECT_EQ(channel.period, 820);

    channel = Channel{};
    channel.period = 900;
    channel.portamento.target = 1000;
    channel.portamento.toneSpeed = 30;
    TonePortaStep(kSong, channel);
    TonePortaStep(kSong, channel);
    EXPECT_EQ(channel.period, 1000);
    EXPECT_EQ(channel.portamento.raisesPeriod, 0);
}

// Before any note has set a target the slide does nothing (the fixture
// TonePortamentoWithoutATargetDoesNothing).
TEST(TonePorta, WithoutATargetNothingMoves) {
    Channel channel{};
    channel.period = 4000;
    channel.portamento.toneSpeed = 30;
    TonePortaStep(kSong, channel);
    EXPECT_EQ(channel.period, 4000);
    EXPECT_EQ(channel.updateFlags, 0);
}

// With glissando the slide sounds on the nearest semitone of the note's
// finetune, the lower one when halfway; the period itself slides smoothly
// (the fixtures GlissandoMovesInSemitones and ...InAmigaMode).
TEST(TonePorta, GlissandoSoundsOnTheNearestSemitone) {
    struct Case {
        uint16_t flags;
        int32_t period, target;
        int8_t finetune;
        int32_t sounding;
    };
    const Case cases[] = {
        {xm::kLinearFrequencies, 4608, 3840, 0, 4608 - 64},         // 4608 - 48: nearer C#4
        {xm::kLinearFrequencies, 4608 - 16, 3840, 0, 4608 - 64},    // 4608 - 64 exactly
        {xm::kLinearFrequencies, 4608 + 16, 3840, 0, 4608},         // 4608 - 32: halfway, the lower
        {xm::kLinearFrequencies, 4608 + 16, 3840, -64, 4608 - 32},  // on the finetune's own grid
        {0, 1700, 856, 0, 1616},                                    // C-4 1712, C#4 1616
        {0, 1712, 856, 0, 1712},                                    // 1664: halfway, the lower
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.period << " finetune " << int(c.finetune));
        const Song song = SongWithFlags(c.flags);
        Channel channel{};
        channel.period = c.period;
        channel.portamento.target = c.target;
        channel.portamento.toneSpeed = 12;
        channel.finetune = c.finetune;
        channel.portamento.glissando = 1;
        TonePortaStep(song, channel);
        EXPECT_EQ(channel.period, c.period - 48);
        EXPECT_EQ(channel.period + channel.periodOffset, c.sounding);
    }
}

INSTANTIATE_TEST_SUITE_P(Slides, TonePortaTest,
                         ::testing::Values(PortaCase{1000, 900, 20, {920, 900, 900, 900}},
                                           PortaCase{900, 1000, 20, {980, 1000, 1000}},
                                           PortaCase{1000, 920, 20, {920, 920}}, PortaCase{1000, 900, 0, {1000, 1000}},
                                           PortaCase{900, 900, 0, {900}},
                                           PortaCase{100, 100000, 255, {1120, 2140, 3160}}));

// --- Tremor ---

// Whether each tick is silenced.
std::vector<int> RunTremor(Channel& channel, int ticks) {
    std::vector<int> silenced;
    for (int tick = 0; tick < ticks; ++tick) {
        channel.updateFlags = 0;
        TremorStep(channel);
        EXPECT_EQ(channel.updateFlags, kUpdateVolume);
        silenced.push_back(channel.tremor.silenced);
    }
    return silenced;
}

TEST(Tremor, ZeroOnZeroOffAlternates) {
    Channel channel{};
    channel.volume = 40;
    EXPECT_EQ(RunTremor(channel, 6), (std::vector<int>{0, 1, 0, 1, 0, 1}));
}

TEST(Tremor, OnTimePlusOneAudibleOffTimePlusOneSilent) {
    Channel channel{};
    channel.volume = 50;
    channel.tremor.onTicks = 2;
    channel.tremor.offTicks = 1;
    EXPECT_EQ(RunTremor(channel, 10), (std::vector<int>{0, 0, 0, 1, 1, 0, 0, 0, 1, 1}));
}

// A phase runs for the length it had when it began.
TEST(Tremor, PhaseLengthIsReadWhenThePhaseBegins) {
    Channel channel{};
    channel.tremor.onTicks = 1;
    EXPECT_EQ(RunTremor(channel, 1), (std::vector<int>{0}));
    channel.tremor.onTicks = 5;
    channel.tremor.offTicks = 2;
    EXPECT_EQ(RunTremor(channel, 5), (std::vector<int>{0, 1, 1, 1, 0}));
}

}  // namespace
