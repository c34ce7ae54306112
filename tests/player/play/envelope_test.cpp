// The instruments' volume and panning envelopes, tick by tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "play/envelope.h"
#include "play_fixtures.h"

using namespace modplayer;

namespace {

// One volume envelope as a test sets it: the points, the xm envelope flags (on, sustain, loop),
// and the sustain and loop bounds given as point indexes.
struct EnvelopeRun {
    std::vector<EnvelopePoint> points;
    uint8_t flags;
    uint8_t sustain;
    uint8_t loopStart;
    uint8_t loopEnd;
};

void SetVolumeEnvelope(Instrument& instrument, const EnvelopeRun& run) {
    // At most twelve points are copied, the instrument's storage, while the next line stores the
    // run's full size, so a test can hand the envelope code a count beyond its points.
    for (size_t i = 0; i < run.points.size() && i < 12; ++i) instrument.volumeEnvelope[i] = run.points[i];
    instrument.volumePointCount = static_cast<uint8_t>(run.points.size());
    instrument.volumeEnvelopeFlags = run.flags;
    instrument.volumeSustainPoint = run.sustain;
    instrument.volumeLoopStart = run.loopStart;
    instrument.volumeLoopEnd = run.loopEnd;
}

// Steps the volume envelope once per tick and records the integer level after each step, so the
// first entry is already the first point's level.
std::vector<int32_t> RunVolumeEnvelope(Channel& channel, const Instrument& instrument, int ticks) {
    std::vector<int32_t> levels;
    for (int tick = 0; tick < ticks; ++tick) {
        EnvelopeStep(channel, instrument, EnvelopeKind::volume);
        levels.push_back(channel.volumeEnvelope.level);
    }
    return levels;
}

TEST_F(VoiceTest, EnvelopeFallsAlongItsSegmentAndStopsAtTheLastPoint) {
    // Falling 64 to 0 over ten ticks gives 64 - 6.4 t rounded down: tick 1 is 57.6, so 57, and
    // tick 7 is 19.2, so 19; from tick 10 on it holds 0.
    SetVolumeEnvelope(instrument, {{{0, 64}, {10, 0}}, xm::envelopeOn, 0, 0, 0});
    EXPECT_EQ(RunVolumeEnvelope(channel, instrument, 13),
              (std::vector<int32_t>{64, 57, 51, 44, 38, 32, 25, 19, 12, 6, 0, 0, 0}));
    EXPECT_TRUE(channel.runs.volumeEnvelope.done);
    EXPECT_EQ(channel.runs.volumeEnvelope.tick, 10);  // the tick counter stops with it
}

TEST_F(VoiceTest, EnvelopeSetsItsFlagEvenWhenDone) {
    SetVolumeEnvelope(instrument, {{{0, 64}, {10, 0}}, xm::envelopeOn, 0, 0, 0});
    // A finished envelope keeps its level, 17 here, yet each step still raises its own kind's
    // update flag, volume first and then panning.
    channel.runs.volumeEnvelope.done = 1;
    channel.volumeEnvelope.level = 17;
    channel.updateFlags = 0;
    EnvelopeStep(channel, instrument, EnvelopeKind::volume);
    EXPECT_EQ(channel.volumeEnvelope.level, 17);
    EXPECT_EQ(channel.updateFlags, kUpdateVolume);
    EnvelopeStep(channel, instrument, EnvelopeKind::panning);
    EXPECT_EQ(channel.updateFlags, kUpdateVolume | kUpdatePanning);
}

TEST_F(VoiceTest, EnvelopeHoldsAtSustainUntilKeyOff) {
    // Sustain on point 0 keeps the tick at 0; once keyOff is set, the slide starts from that tick
    // and gives the same values as the plain fall.
    SetVolumeEnvelope(instrument, {{{0, 64}, {10, 0}}, xm::envelopeOn | xm::envelopeSustain, 0, 0, 0});
    EXPECT_EQ(RunVolumeEnvelope(channel, instrument, 5), (std::vector<int32_t>{64, 64, 64, 64, 64}));
    EXPECT_EQ(channel.runs.volumeEnvelope.tick, 0);
    channel.runs.keyOff = 1;
    EXPECT_EQ(RunVolumeEnvelope(channel, instrument, 4), (std::vector<int32_t>{64, 57, 51, 44}));
}

TEST_F(VoiceTest, EnvelopeLoopsBetweenItsLoopPoints) {
    // Reaching the loop end (point 2, tick 8) sends the tick back to the loop start (point 1, tick
    // 4), so the 0 at tick 8 never sounds and 64, 48, 32, 16 repeat every four ticks.
    SetVolumeEnvelope(instrument, {{{0, 0}, {4, 64}, {8, 0}}, xm::envelopeOn | xm::envelopeLoop, 0, 1, 2});
    EXPECT_EQ(RunVolumeEnvelope(channel, instrument, 14),
              (std::vector<int32_t>{0, 16, 32, 48, 64, 48, 32, 16, 64, 48, 32, 16, 64, 48}));
    EXPECT_FALSE(channel.runs.volumeEnvelope.done);
}

TEST_F(VoiceTest, EnvelopeLoopStillAppliesAfterLeavingSustain) {
    SetVolumeEnvelope(
        instrument,
        {{{0, 0}, {2, 32}, {4, 64}, {6, 0}}, xm::envelopeOn | xm::envelopeSustain | xm::envelopeLoop, 1, 2, 3});
    // Holding at point 1 gives 32; after keyOff it climbs through 48 to 64 at tick 4 and reaches
    // 32 at tick 5. The loop end at tick 6 then sends it back to tick 4, so 64 and 32 alternate.
    EXPECT_EQ(RunVolumeEnvelope(channel, instrument, 5), (std::vector<int32_t>{0, 16, 32, 32, 32}));
    channel.runs.keyOff = 1;
    EXPECT_EQ(RunVolumeEnvelope(channel, instrument, 7), (std::vector<int32_t>{32, 48, 64, 32, 64, 32, 64}));
}

TEST_F(VoiceTest, EnvelopeBeforeItsFirstPointKeepsThePreviousValue) {
    SetVolumeEnvelope(instrument, {{{3, 40}, {5, 0}}, xm::envelopeOn, 0, 0, 0});
    // The value holds 16.16 fixed point and the level is its integer part: 20 lasts until tick 3,
    // then 40 falls to 0 over two ticks.
    channel.volumeEnvelope.value = 20 << 16;
    EXPECT_EQ(RunVolumeEnvelope(channel, instrument, 6), (std::vector<int32_t>{20, 20, 20, 40, 20, 0}));
}

TEST_F(VoiceTest, PanningEnvelopeMovesItsOwnState) {
    instrument.panningEnvelope[0] = {0, 0};
    instrument.panningEnvelope[1] = {4, 64};
    instrument.panningPointCount = 2;
    instrument.panningEnvelopeFlags = xm::envelopeOn;
    std::vector<int32_t> levels;
    for (int tick = 0; tick < 5; ++tick) {
        EnvelopeStep(channel, instrument, EnvelopeKind::panning);
        levels.push_back(channel.panningEnvelope.level);
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{0, 16, 32, 48, 64}));
    EXPECT_TRUE(channel.runs.panningEnvelope.done);
    // The volume envelope keeps the fixture's level 64 and tick 0.
    EXPECT_EQ(channel.volumeEnvelope.level, 64);
    EXPECT_EQ(channel.runs.volumeEnvelope.tick, 0);
}

// A count beyond the twelve stored points ends the envelope at the twelfth;
// sustain and loop indexes that name no point are ignored.
TEST_F(VoiceTest, EnvelopeNeverLeavesTheStoredPoints) {
    // The levels are 0, 5, ... 55, one tick apart, so tick 11 reaches 55; a sustain of 12 and a
    // loop end of 40 neither hold nor loop.
    for (uint16_t i = 0; i < 12; ++i) instrument.volumeEnvelope[i] = {i, static_cast<uint16_t>(i * 5)};
    instrument.volumePointCount = 200;
    instrument.volumeEnvelopeFlags = xm::envelopeOn | xm::envelopeSustain | xm::envelopeLoop;
    instrument.volumeSustainPoint = 12;
    instrument.volumeLoopStart = 3;
    instrument.volumeLoopEnd = 40;
    const std::vector<int32_t> levels = RunVolumeEnvelope(channel, instrument, 20);
    EXPECT_EQ(levels[11], 55);
    EXPECT_EQ(levels.back(), 55);
    EXPECT_TRUE(channel.runs.volumeEnvelope.done);
}

TEST_F(VoiceTest, EnvelopeWithALoopStartBeyondTheCountDoesNotLoop) {
    // Loop start 30 lies past the two points, so the rise 0 to 64 over four ticks plays once and
    // ends.
    SetVolumeEnvelope(instrument, {{{0, 0}, {4, 64}}, xm::envelopeOn | xm::envelopeLoop, 0, 30, 1});
    EXPECT_EQ(RunVolumeEnvelope(channel, instrument, 6), (std::vector<int32_t>{0, 16, 32, 48, 64, 64}));
    EXPECT_TRUE(channel.runs.volumeEnvelope.done);
}

// Levels far beyond 64 and points out of order leave the voice's volume
// defined.
TEST_F(VoiceTest, EnvelopeWithWildLevelsAndFallingTimesStaysDefined) {
    // The levels of 65535 and the falling ticks, with a start at tick 5, feed UpdateVoice whatever
    // level the 3000 steps leave; the voice volume must still come out at most 127.
    SetVolumeEnvelope(instrument, {{{5, 65535}, {2, 0}, {1, 65535}}, xm::envelopeOn, 0, 0, 0});
    channel.runs.volumeEnvelope.tick = 5;
    RunVolumeEnvelope(channel, instrument, 3000);
    channel.updateFlags = kUpdateVolume;
    UpdateVoice(play, channel, sample, instrument);
    EXPECT_LE(voices[0].volume, 127u);
}

}  // namespace
