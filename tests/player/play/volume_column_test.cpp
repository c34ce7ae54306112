#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "play/volume_column.h"
#include "song/channel.h"
#include "song/song.h"

using namespace modplayer;

namespace {

// The volume column's slides to a note need the song's frequency mode.
Song LinearSong() {
    Song song{};
    song.flags = xm::kLinearFrequencies;
    return song;
}
const Song kSong = LinearSong();

Channel MakeChannel() {
    Channel channel{};
    channel.volume = 32;
    channel.panning = 100;
    channel.vibrato.speed = 9;
    channel.vibrato.depth = 9;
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
    VolumeColumnRow(kSong, channel, c.command);
    EXPECT_EQ(channel.volume, c.volume);
    EXPECT_EQ(channel.panning, c.panning);
    EXPECT_EQ(channel.vibrato.speed, c.vibSpeed);
    EXPECT_EQ(channel.vibrato.depth, c.vibDepth);
    EXPECT_EQ(channel.updateFlags, kUpdatePeriod | kUpdateVolume | c.addedFlags);
    EXPECT_EQ(channel.periodOffset, 0);
    EXPECT_EQ(channel.vibrato.position, 0);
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
    VolumeColumnRow(kSong, channel, command);
    for (int tick = 1; tick < speed; ++tick) {
        channel.updateFlags = 0;
        VolumeColumnTick(kSong, channel, command);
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

// The row tick sets the depth and leaves the vibrato where it is, and the
// offset its last tick left standing; the other ticks step. Pinned by the
// fixtures VolumeColumnVibratoKeepsZeroSettings and
// VolumeColumnVibratoHoldsItsOffsetOnTheRowTick.
TEST(VolumeColumn, VibratoStepsOnTheOtherTicksWithTheDepthOfItsRowTick) {
    Channel channel{};
    channel.vibrato.speed = 4;
    channel.vibrato.position = 4;
    channel.vibrato.standingOffset = 6;
    channel.periodOffset = 6;  // as the tick starts
    VolumeColumnRow(kSong, channel, 0xB8);
    EXPECT_EQ(channel.vibrato.position, 4);
    EXPECT_EQ(channel.vibrato.depth, 8);
    EXPECT_EQ(channel.periodOffset, 6);
    EXPECT_EQ(channel.vibrato.standingOffset, 6);
    std::vector<int32_t> offsets;
    for (int tick = 1; tick < 4; ++tick) {
        channel.updateFlags = 0;
        channel.vibrato.depth = 8;
        VolumeColumnTick(kSong, channel, 0xB3);  // the depth comes from the row tick
        offsets.push_back(channel.periodOffset);
        EXPECT_EQ(channel.vibrato.standingOffset, channel.periodOffset);
        EXPECT_EQ(channel.updateFlags, kUpdatePeriod);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{97 * 8 >> 5, 180 * 8 >> 5, 235 * 8 >> 5}));
    EXPECT_EQ(channel.vibrato.position, 16);
}

// A 0 keeps the speed or depth that an earlier command set.
TEST(VolumeColumn, VibratoSettingsOfZeroKeepTheMemory) {
    Channel channel{};
    channel.vibrato.speed = 5;
    channel.vibrato.depth = 7;
    VolumeColumnRow(kSong, channel, 0xA0);
    VolumeColumnRow(kSong, channel, 0xB0);
    EXPECT_EQ(channel.vibrato.speed, 5);
    EXPECT_EQ(channel.vibrato.depth, 7);
}

// A cell with a note and 0xF2: the note (which the sequencer has made the
// target) is not restarted, and the slide moves 2 x 16 x 4 = 128 units a tick.
TEST(VolumeColumn, TonePortamentoSlidesToTheNewNote) {
    Channel channel{};
    channel.period = 4608;
    channel.notePeriod = 4608 - 448;
    channel.portamento.target = 4160;
    channel.updateFlags = kUpdatePeriod | kUpdateVolume | kUpdateTrigger;
    VolumeColumnRow(kSong, channel, 0xF2);
    EXPECT_EQ(channel.updateFlags, kUpdatePeriod | kUpdateVolume);
    EXPECT_EQ(channel.portamento.target, 4160);
    EXPECT_EQ(channel.portamento.toneSpeed, 32);
    EXPECT_EQ(channel.period, 4608);
    std::vector<int32_t> periods;
    for (int tick = 1; tick < 6; ++tick) {
        channel.updateFlags = 0;
        VolumeColumnTick(kSong, channel, 0xF2);
        EXPECT_EQ(channel.updateFlags, kUpdatePeriod);
        periods.push_back(channel.period);
    }
    EXPECT_EQ(periods, (std::vector<int32_t>{4480, 4352, 4224, 4160, 4160}));
}

// Only a note sets the target; the command keeps it, and a speed of 0 keeps
// the last speed.
TEST(VolumeColumn, TonePortamentoWithoutSpeedKeepsTheLastSpeedAndTarget) {
    Channel channel{};
    channel.portamento.toneSpeed = 48;
    channel.notePeriod = 900;
    channel.portamento.target = 700;
    VolumeColumnRow(kSong, channel, 0xF0);
    EXPECT_EQ(channel.portamento.toneSpeed, 48);
    EXPECT_EQ(channel.portamento.target, 700);
}

}  // namespace
