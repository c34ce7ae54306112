#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "play/modulators.h"
#include "play/player_state.h"
#include "play/volume_column.h"

using namespace modplayer;

namespace {

Channel MakeChannel() {
    Channel channel{};
    channel.volume = 32;
    channel.panning = 100;
    channel.vibSpeed = 9;
    channel.vibDepth = 9;
    return channel;
}

// --- Row tick ---

struct RowCase {
    uint8_t command;
    int32_t volume;
    int32_t panning;
    uint8_t vibSpeed;
    int8_t vibDepth;
    uint8_t addedFlags;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << "command 0x" << std::hex << int{c.command} << std::dec; }

class VolumeColumnRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(VolumeColumnRowTest, ActsOnTheRowTick) {
    const RowCase& c = GetParam();
    Channel channel = MakeChannel();
    channel.updateFlags = kUpdatePeriod | kUpdateVolume;
    VolumeColumnRow(channel, c.command);
    EXPECT_EQ(channel.volume, c.volume);
    EXPECT_EQ(channel.panning, c.panning);
    EXPECT_EQ(channel.vibSpeed, c.vibSpeed);
    EXPECT_EQ(channel.vibDepth, c.vibDepth);
    EXPECT_EQ(channel.updateFlags, kUpdatePeriod | kUpdateVolume | c.addedFlags);
    EXPECT_EQ(channel.periodOffset, 0);
    EXPECT_EQ(channel.vibPos, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, VolumeColumnRowTest,
    ::testing::Values(RowCase{0x00, 32, 100, 9, 9, 0}, RowCase{0x0F, 32, 100, 9, 9, 0}, RowCase{0x10, 0, 100, 9, 9, 0},
                      RowCase{0x30, 32, 100, 9, 9, 0}, RowCase{0x50, 64, 100, 9, 9, 0}, RowCase{0x51, 32, 100, 9, 9, 0},
                      RowCase{0x5F, 32, 100, 9, 9, 0}, RowCase{0x63, 32, 100, 9, 9, 0}, RowCase{0x74, 32, 100, 9, 9, 0},
                      RowCase{0x83, 29, 100, 9, 9, 0}, RowCase{0x92, 34, 100, 9, 9, 0}, RowCase{0xA5, 32, 100, 5, 9, 0},
                      RowCase{0xA0, 32, 100, 9, 9, 0}, RowCase{0xB7, 32, 100, 9, 7, 0}, RowCase{0xB0, 32, 100, 9, 9, 0},
                      RowCase{0xC8, 32, 128, 9, 9, kUpdatePanning}, RowCase{0xCF, 32, 240, 9, 9, kUpdatePanning},
                      RowCase{0xD4, 32, 100, 9, 9, 0}, RowCase{0xE4, 32, 100, 9, 9, 0}));

// --- Whole rows: the row tick and the other ticks ---

struct RowRun {
    int32_t volume;
    int32_t panning;
};

RowRun PlayRow(uint8_t command, int speed, Channel& channel) {
    channel.updateFlags = kUpdatePeriod | kUpdateVolume;
    VolumeColumnRow(channel, command);
    for (int tick = 1; tick < speed; ++tick) {
        channel.updateFlags = 0;
        VolumeColumnTick(channel, command);
    }
    return {channel.volume, channel.panning};
}

struct RowRunCase {
    uint8_t command;
    int speed;
    int32_t volumeChange;
    int32_t panningChange;
    uint8_t tickFlags;  // what the last other tick asked for
};

void PrintTo(const RowRunCase& c, std::ostream* os) {
    *os << "command 0x" << std::hex << int{c.command} << std::dec << " speed " << c.speed;
}

class VolumeColumnRowRunTest : public ::testing::TestWithParam<RowRunCase> {};

TEST_P(VolumeColumnRowRunTest, ChangesOverTheRow) {
    const RowRunCase& c = GetParam();
    Channel channel = MakeChannel();
    const RowRun end = PlayRow(c.command, c.speed, channel);
    EXPECT_EQ(end.volume - 32, c.volumeChange);
    EXPECT_EQ(end.panning - 100, c.panningChange);
    EXPECT_EQ(channel.updateFlags, c.tickFlags);
}

INSTANTIATE_TEST_SUITE_P(Rows, VolumeColumnRowRunTest,
                         ::testing::Values(RowRunCase{0x63, 6, -15, 0, kUpdateVolume},
                                           RowRunCase{0x75, 4, 15, 0, kUpdateVolume}, RowRunCase{0x83, 6, -3, 0, 0},
                                           RowRunCase{0x93, 6, 3, 0, 0}, RowRunCase{0x50, 6, 32, 0, 0},
                                           RowRunCase{0xD4, 3, 0, -8, kUpdatePanning},
                                           RowRunCase{0xE2, 5, 0, 8, kUpdatePanning}, RowRunCase{0xC8, 4, 0, 28, 0}));

// Volume slides stay within 0..64; panning slides are not limited here, the
// voice update clamps what it computes.
TEST(VolumeColumn, VolumeSlidesStayWithin0To64) {
    Channel channel{};
    channel.volume = 2;
    channel.panning = 250;
    PlayRow(0x6F, 3, channel);
    EXPECT_EQ(channel.volume, 0);
    channel.volume = 60;
    PlayRow(0x7F, 3, channel);
    EXPECT_EQ(channel.volume, 64);
    PlayRow(0x9F, 3, channel);
    EXPECT_EQ(channel.volume, 64);
    PlayRow(0xEF, 2, channel);
    EXPECT_EQ(channel.panning, 265);
}

// The row tick holds the vibrato at its position; the other ticks step.
// Pinned against libopenmpt by the fixture VolumeColumnVibratoKeepsZeroSettings.
TEST(VolumeColumn, VibratoStepsOnTheOtherTicksWithTheDepthOfItsRowTick) {
    Channel channel{};
    channel.vibSpeed = 4;
    channel.vibPos = 4;
    VolumeColumnRow(channel, 0xB8);
    EXPECT_EQ(channel.vibPos, 4);
    EXPECT_EQ(channel.periodOffset, 97 * 8 >> 5);
    EXPECT_EQ(channel.updateFlags, kUpdatePeriod);
    std::vector<int32_t> offsets;
    for (int tick = 1; tick < 4; ++tick) {
        channel.updateFlags = 0;
        channel.vibDepth = 8;
        VolumeColumnTick(channel, 0xB3);  // the depth comes from the row tick
        offsets.push_back(channel.periodOffset);
        EXPECT_EQ(channel.updateFlags, kUpdatePeriod);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{97 * 8 >> 5, 180 * 8 >> 5, 235 * 8 >> 5}));
    EXPECT_EQ(channel.vibPos, 16);
}

// A 0 keeps the speed or depth that an earlier command set.
TEST(VolumeColumn, VibratoSettingsOfZeroKeepTheMemory) {
    Channel channel{};
    channel.vibSpeed = 5;
    channel.vibDepth = 7;
    VolumeColumnRow(channel, 0xA0);
    VolumeColumnRow(channel, 0xB0);
    EXPECT_EQ(channel.vibSpeed, 5);
    EXPECT_EQ(channel.vibDepth, 7);
}

// A cell with a note and 0xF2: the note (which the sequencer has made the
// target) is not restarted, and the slide moves 2 x 16 x 4 = 128 units a tick.
TEST(VolumeColumn, TonePortamentoSlidesToTheNewNote) {
    Channel channel{};
    channel.period = 4608;
    channel.notePeriod = 4608 - 448;
    channel.portaTarget = 4160;
    channel.updateFlags = kUpdatePeriod | kUpdateVolume | kUpdateTrigger;
    VolumeColumnRow(channel, 0xF2);
    EXPECT_EQ(channel.updateFlags, kUpdatePeriod | kUpdateVolume);
    EXPECT_EQ(channel.portaTarget, 4160);
    EXPECT_EQ(channel.tonePortaSpeed, 32);
    EXPECT_EQ(channel.period, 4608);
    std::vector<int32_t> periods;
    for (int tick = 1; tick < 6; ++tick) {
        channel.updateFlags = 0;
        VolumeColumnTick(channel, 0xF2);
        EXPECT_EQ(channel.updateFlags, kUpdatePeriod);
        periods.push_back(channel.period);
    }
    EXPECT_EQ(periods, (std::vector<int32_t>{4480, 4352, 4224, 4160, 4160}));
}

// Only a note sets the target; the command keeps it, and a speed of 0 keeps
// the last speed.
TEST(VolumeColumn, TonePortamentoWithoutSpeedKeepsTheLastSpeedAndTarget) {
    Channel channel{};
    channel.tonePortaSpeed = 48;
    channel.notePeriod = 900;
    channel.portaTarget = 700;
    VolumeColumnRow(channel, 0xF0);
    EXPECT_EQ(channel.tonePortaSpeed, 48);
    EXPECT_EQ(channel.portaTarget, 700);
}

// --- Oscillators ---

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
        offsets.push_back(channel.volumeOffset);
    }
    return offsets;
}

// The offsets are added to the period: the pitch goes down first.
TEST(Oscillator, SineVibratoRepeatsEverySixteenTicksAtSpeedFour) {
    Channel channel{};
    channel.vibSpeed = 4;
    channel.vibDepth = 8;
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
    channel.tremSpeed = 1;
    channel.tremDepth = 15;
    channel.waveControl = 0x20;
    std::vector<int32_t> expected(32, 32);
    expected.insert(expected.end(), 32, -32);
    EXPECT_EQ(RunTremolo(channel, 64), expected);
    EXPECT_EQ(channel.tremPos, 0);
}

TEST(Oscillator, EachControlPicksItsOwnWaveform) {
    Channel channel{};
    channel.waveControl = 0x20;  // square tremolo, sine vibrato
    channel.vibPos = channel.tremPos = 4;
    channel.vibDepth = channel.tremDepth = 15;
    VibratoStep(channel);
    TremoloStep(channel);
    EXPECT_EQ(channel.periodOffset, 97 * 15 >> 5);
    EXPECT_EQ(channel.volumeOffset, 59);

    channel.waveControl = 0x03;  // sine tremolo, square vibrato
    channel.vibPos = channel.tremPos = 4;
    VibratoStep(channel);
    TremoloStep(channel);
    EXPECT_EQ(channel.periodOffset, 119);
    EXPECT_EQ(channel.volumeOffset, 49 * 15 >> 5);
}

// Depth 15 swings the period by 119 units, almost two semitones, either way.
TEST(Oscillator, VibratoExtremesAtDepth15) {
    Channel channel{};
    channel.vibSpeed = 1;
    channel.vibDepth = 15;
    channel.waveControl = 2;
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
    channel.portaTarget = c.target;
    channel.tonePortaSpeed = c.speed;
    channel.portaRaisesPeriod = c.raisesPeriod;
    std::vector<int32_t> periods;
    for (size_t tick = 0; tick < c.periods.size(); ++tick) {
        channel.updateFlags = 0;
        TonePortaStep(channel);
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
    channel.portaTarget = 900;
    channel.tonePortaSpeed = 30;
    TonePortaStep(channel);
    EXPECT_EQ(channel.portaRaisesPeriod, 1);
    EXPECT_EQ(channel.period, 900);
    channel.period = 990;
    TonePortaStep(channel);
    EXPECT_EQ(channel.period, 900);
    channel.period = 700;
    TonePortaStep(channel);
    EXPECT_EQ(channel.period, 820);

    channel = Channel{};
    channel.period = 900;
    channel.portaTarget = 1000;
    channel.tonePortaSpeed = 30;
    TonePortaStep(channel);
    TonePortaStep(channel);
    EXPECT_EQ(channel.period, 1000);
    EXPECT_EQ(channel.portaRaisesPeriod, 0);
}

// Before any note has set a target the slide does nothing (the fixture
// TonePortamentoWithoutATargetDoesNothing).
TEST(TonePorta, WithoutATargetNothingMoves) {
    Channel channel{};
    channel.period = 4000;
    channel.tonePortaSpeed = 30;
    TonePortaStep(channel);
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
    const Song saved = song;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.period << " finetune " << int(c.finetune));
        song.flags = c.flags;
        Channel channel{};
        channel.period = c.period;
        channel.portaTarget = c.target;
        channel.tonePortaSpeed = 12;
        channel.finetune = c.finetune;
        channel.glissando = 1;
        TonePortaStep(channel);
        EXPECT_EQ(channel.period, c.period - 48);
        EXPECT_EQ(channel.period + channel.periodOffset, c.sounding);
    }
    song = saved;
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
        silenced.push_back(channel.tremorSilenced);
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
    channel.tremorOn = 2;
    channel.tremorOff = 1;
    EXPECT_EQ(RunTremor(channel, 10), (std::vector<int>{0, 0, 0, 1, 1, 0, 0, 0, 1, 1}));
}

// A phase runs for the length it had when it began.
TEST(Tremor, PhaseLengthIsReadWhenThePhaseBegins) {
    Channel channel{};
    channel.tremorOn = 1;
    EXPECT_EQ(RunTremor(channel, 1), (std::vector<int>{0}));
    channel.tremorOn = 5;
    channel.tremorOff = 2;
    EXPECT_EQ(RunTremor(channel, 5), (std::vector<int>{0, 1, 1, 1, 0}));
}

}  // namespace
