#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "play/envelope.h"
#include "play/note_period.h"
#include "play/voice_update.h"
#include "play_fixtures.h"

using namespace modplayer;

namespace {

constexpr uint32_t kStep8363 = 748308572;  // floor(8363 x 2^32 / 48000)
constexpr uint32_t kStep40 = 3579139;      // floor(40 x 2^32 / 48000)

// --- Pitch ---

struct PitchCase {
    bool linear;
    int32_t period;
    int32_t periodOffset;
    uint32_t stepWhole;
    uint32_t stepFraction;
};

void PrintTo(const PitchCase& c, std::ostream* os) {
    *os << (c.linear ? "linear" : "amiga") << " period " << c.period << " offset " << c.periodOffset;
}

class PitchTest : public VoiceTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PitchTest, StepFollowsThePeriod) {
    const PitchCase& c = GetParam();
    song.flags = c.linear ? xm::kLinearFrequencies : 0;
    channel.period = c.period;
    channel.updateFlags = kUpdatePeriod;
    channel.periodOffset = c.periodOffset;
    UpdateVoice(play, channel, sample, instrument);
    EXPECT_EQ(voices[0].stepWhole, c.stepWhole);
    EXPECT_EQ(voices[0].stepFraction, c.stepFraction);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PitchTest,
    ::testing::Values(PitchCase{true, 4608, 0, 0, kStep8363}, PitchCase{false, 1712, 0, 0, kStep8363},
                      // The offset is part of the period in both modes.
                      PitchCase{true, 4608, -768, 0, 1496617145},  // 16726 Hz
                      PitchCase{true, 3840, 768, 0, kStep8363},    // period 3840 alone is 16726 Hz
                      PitchCase{false, 856, 0, 0, 1496617145}, PitchCase{false, 1712, 1712, 0, 374154286},
                      PitchCase{true, 1, 0, 11, 603890297},  // 534749 Hz
                      // A linear period is 16 bits: period 0 is the top of the
                      // table, and 65536 more is the same period. Its octave is
                      // counted down from 9983 and wrapped to 16 bits, of which
                      // five bits count: past 9983 the pitch jumps far down, and
                      // further on comes back up to two octaves above the table.
                      PitchCase{true, 10, -10, 11, 647108405}, PitchCase{true, INT32_MIN, 0, 11, 647108405},
                      PitchCase{true, 4608 + 65536, 0, 0, kStep8363}, PitchCase{true, 9983, 0, 0, 5849655},
                      PitchCase{true, 9984, 0, 0, 5592}, PitchCase{true, 14976, 0, 31, 2314271544},
                      PitchCase{true, 65535, 0, 17, 3077701981}, PitchCase{true, INT32_MAX, 0, 17, 3077701981},
                      // No Amiga period at or below 0 plays faster than 40 Hz; a
                      // channel without a period holds its voice still.
                      PitchCase{true, 0, 0, 0, 0}, PitchCase{false, 0, 0, 0, 0}, PitchCase{false, -5, 3, 0, kStep40}));

TEST_F(VoiceTest, LinearNote48PlaysAt8363Hz) {
    channel.period = NotePeriod(song, 48, sample.finetune);
    EXPECT_EQ(channel.period, 4608);
    Update(kUpdatePeriod);
    EXPECT_EQ(voices[0].stepWhole, 0u);
    EXPECT_EQ(voices[0].stepFraction, kStep8363);
}

// --- Auto-vibrato ---

struct WaveCase {
    uint8_t type;
    int32_t phase;
    int32_t offset;  // with depth 64 the offset is the waveform itself
};

void PrintTo(const WaveCase& c, std::ostream* os) { *os << "type " << int{c.type} << " phase " << c.phase; }

class AutoVibratoWaveTest : public VoiceTest, public ::testing::WithParamInterface<WaveCase> {};

// In linear mode the waveform raises the pitch: it is taken off the period.
TEST_P(AutoVibratoWaveTest, OffsetIsTheWaveform) {
    const WaveCase& c = GetParam();
    instrument.vibratoType = c.type;
    instrument.vibratoDepth = 64;
    channel.runs.autoVibratoPosition = c.phase;
    Update(0);
    EXPECT_EQ(channel.periodOffset, -c.offset);
}

INSTANTIATE_TEST_SUITE_P(Waveforms, AutoVibratoWaveTest,
                         ::testing::Values(
                             // Sine
                             WaveCase{0, 0, 0}, WaveCase{0, 1, 2}, WaveCase{0, 32, 45}, WaveCase{0, 64, 64},
                             WaveCase{0, 96, 45}, WaveCase{0, 127, 2}, WaveCase{0, 128, 0}, WaveCase{0, 160, -45},
                             WaveCase{0, 192, -64}, WaveCase{0, 255, -2},
                             // Square
                             WaveCase{1, 0, 64}, WaveCase{1, 127, 64}, WaveCase{1, 128, -64}, WaveCase{1, 255, -64},
                             // Ramp down
                             WaveCase{2, 0, 0}, WaveCase{2, 1, -1}, WaveCase{2, 64, -32}, WaveCase{2, 127, -64},
                             WaveCase{2, 128, 64}, WaveCase{2, 192, 32}, WaveCase{2, 255, 0},
                             // Ramp up, also for every type above 3
                             WaveCase{3, 0, 0}, WaveCase{3, 2, 1}, WaveCase{3, 64, 32}, WaveCase{3, 128, 64},
                             WaveCase{3, 129, -64}, WaveCase{3, 255, -1}, WaveCase{7, 128, 64},
                             WaveCase{255, 129, -64}));

TEST_F(VoiceTest, AutoVibratoDepthScalesTheSine) {
    instrument.vibratoDepth = 8;
    channel.runs.autoVibratoPosition = 64;
    Update(0);
    EXPECT_EQ(channel.periodOffset, -8);
    channel.runs.autoVibratoPosition = 192;
    Update(0);
    EXPECT_EQ(channel.periodOffset, 8);
}

TEST_F(VoiceTest, AutoVibratoAddsToTheEffectOffsetAndRaisesLinearPitch) {
    instrument.vibratoType = 1;
    instrument.vibratoDepth = 64;  // 64 units off the period: one semitone up
    channel.updateFlags = 0;
    channel.periodOffset = -704;
    UpdateVoice(play, channel, sample, instrument);
    EXPECT_EQ(channel.periodOffset, -768);
    EXPECT_EQ(channel.updateFlags, kUpdatePeriod);
    EXPECT_EQ(voices[0].stepFraction, 1496617145u);  // 16726 Hz
}

// The amplitude grows by depth / sweep before each tick uses it, so the
// first tick after a note start already bends the pitch (the fixture
// AutoVibratoSweep).
TEST_F(VoiceTest, AutoVibratoSweepFadesIn) {
    instrument.vibratoSweep = 4;
    instrument.vibratoDepth = 8;
    channel.runs.autoVibratoPosition = 64;
    std::vector<int32_t> offsets;
    for (int tick = 0; tick < 7; ++tick) {
        Update(0);
        offsets.push_back(channel.periodOffset);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{-2, -4, -6, -8, -8, -8, -8}));
    EXPECT_EQ(channel.runs.autoVibratoAmplitude, 8 << 8);
}

TEST_F(VoiceTest, AutoVibratoPhaseAdvancesByTheRateModulo256) {
    instrument.vibratoRate = 10;
    channel.runs.autoVibratoPosition = 250;
    Update(0);
    EXPECT_EQ(channel.runs.autoVibratoPosition, 4);
    EXPECT_EQ(channel.runs.autoVibratoAmplitude, 0);  // depth 0
}

// The phase moves on before the wave is read, and the wave raises the pitch
// in both frequency modes (the fixtures AutoVibratoAdvancesBeforeItIsRead and
// AutoVibratoInAmigaMode).
TEST_F(VoiceTest, AutoVibratoReadsTheAdvancedPhaseAndRaisesThePitchInBothModes) {
    instrument.vibratoType = 1;
    instrument.vibratoDepth = 64;
    instrument.vibratoRate = 10;
    for (uint16_t flags : {uint16_t{xm::kLinearFrequencies}, uint16_t{0}}) {
        song.flags = flags;
        channel.runs.autoVibratoPosition = 120;  // square: +64 up to phase 127
        Update(0);
        EXPECT_EQ(channel.periodOffset, 64) << "flags " << flags;  // phase 130
        channel.runs.autoVibratoPosition = 110;
        Update(0);
        EXPECT_EQ(channel.periodOffset, -64) << "flags " << flags;  // phase 120
    }
}

// A start at or past the sample's end leaves the voice silent.
TEST_F(VoiceTest, NoteStartAtOrPastTheSampleEndIsSilent) {
    sample.loopLength = 300;
    voices[0].startOffset = 300;
    Update(kUpdateTrigger | kUpdateVolume | kUpdatePanning | kUpdatePeriod);
    EXPECT_EQ(voices[0].sample, nullptr);
    EXPECT_EQ(voices[0].startOffset, 0u);
}

// --- Volume and panning ---

struct MixCase {
    int32_t volume;
    int32_t volumeOffset;
    int32_t globalVolume;
    int32_t envVolume;
    int32_t fadeoutVolume;
    int32_t panning;
    int32_t envPanning;
    uint32_t voiceVolume;
    uint32_t voicePanning;
    uint32_t right;
    uint32_t left;
};

void PrintTo(const MixCase& c, std::ostream* os) {
    *os << "volume " << c.volume << "+" << c.volumeOffset << " global " << c.globalVolume << " env " << c.envVolume
        << " fade " << c.fadeoutVolume << " pan " << c.panning << " envpan " << c.envPanning;
}

class MixTest : public VoiceTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(MixTest, TargetsFollowVolumeAndPanning) {
    const MixCase& c = GetParam();
    instrument.volumeEnvelopeFlags = xm::envelopeOn;
    instrument.panningEnvelopeFlags = xm::envelopeOn;
    channel.volume = c.volume;
    channel.tremolo.volumeOffset = c.volumeOffset;
    play.globalVolume = c.globalVolume;
    channel.volumeEnvelope.level = c.envVolume;
    channel.fadeoutVolume = c.fadeoutVolume;
    channel.panning = c.panning;
    channel.panningEnvelope.level = c.envPanning;
    Update(kUpdateVolume | kUpdatePanning);
    EXPECT_EQ(voices[0].volume, c.voiceVolume);
    EXPECT_EQ(voices[0].panning, c.voicePanning);
    EXPECT_EQ(voices[0].targetRight, c.right);
    EXPECT_EQ(voices[0].targetLeft, c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, MixTest,
    ::testing::Values(
        MixCase{64, 0, 64, 64, 65536, 128, 32, 127, 128, 63, 63}, MixCase{64, 0, 64, 64, 65536, 0, 32, 127, 0, 0, 127},
        MixCase{64, 0, 64, 64, 65536, 255, 32, 127, 255, 127, 0},
        MixCase{32, 0, 64, 64, 65536, 128, 32, 63, 128, 31, 31},
        MixCase{64, 0, 32, 64, 65536, 128, 32, 63, 128, 31, 31},
        MixCase{64, 0, 64, 32, 65536, 128, 32, 63, 128, 31, 31},
        MixCase{64, 0, 64, 64, 32768, 128, 32, 63, 128, 31, 31}, MixCase{64, 0, 64, 64, 0, 128, 32, 0, 128, 0, 0},
        MixCase{64, -60, 64, 64, 65536, 0, 32, 7, 0, 0, 7},     // tremor, tremolo
        MixCase{64, -70, 64, 64, 65536, 0, 32, 0, 0, 0, 0},     // below 0: silent
        MixCase{32, 0, 128, 64, 65536, 0, 32, 127, 0, 0, 127},  // clamped product
        MixCase{200, 0, 255, 64, 65536, 0, 32, 127, 0, 0, 127},
        MixCase{INT32_MAX, INT32_MAX, INT32_MAX, 64, 65536, 0, 32, 127, 0, 0, 127},
        MixCase{INT32_MIN, INT32_MIN, INT32_MAX, 64, 65536, 0, 32, 0, 0, 0, 0},
        MixCase{64, 0, 64, 300, 65536, 0, 32, 127, 0, 0, 127},  // envelope level over 64
        MixCase{64, 0, 64, -5, 65536, 0, 32, 0, 0, 0, 0},
        // The envelope swings the panning as far as the nearer edge allows.
        MixCase{64, 0, 64, 64, 65536, 128, 64, 127, 255, 127, 0}, MixCase{64, 0, 64, 64, 65536, 128, 0, 127, 0, 0, 127},
        MixCase{64, 0, 64, 64, 65536, 16, 0, 127, 16, 7, 119}, MixCase{64, 0, 64, 64, 65536, 64, 48, 127, 96, 47, 79},
        MixCase{64, 0, 64, 64, 65536, -40, 32, 127, 0, 0, 127},
        MixCase{64, 0, 64, 64, 65536, 400, 0, 127, 255, 127, 0}));

// An instrument without envelopes plays at full envelope volume and centred,
// whatever envelope values the channel's last instrument left.
TEST_F(VoiceTest, EnvelopeValuesCountOnlyForTheEnvelopesThatAreOn) {
    channel.volumeEnvelope.level = 16;
    channel.panningEnvelope.level = 64;
    Update(kUpdateVolume | kUpdatePanning);
    EXPECT_EQ(voices[0].volume, 127u);
    EXPECT_EQ(voices[0].panning, 128u);
    instrument.volumeEnvelopeFlags = xm::envelopeOn;
    instrument.panningEnvelopeFlags = xm::envelopeOn;
    Update(kUpdateVolume | kUpdatePanning);
    EXPECT_EQ(voices[0].volume, 31u);
    EXPECT_EQ(voices[0].panning, 255u);
}

TEST_F(VoiceTest, VolumeUsesTheVoicePanningOfTheLastPanningUpdate) {
    voices[0].panning = 0;
    channel.panning = 255;
    Update(kUpdateVolume);
    EXPECT_EQ(voices[0].targetLeft, 127u);
    EXPECT_EQ(voices[0].targetRight, 0u);
}

TEST_F(VoiceTest, WithoutFlagsOnlyThePitchIsRecomputed) {
    voices[0].volume = 5;
    voices[0].panning = 7;
    voices[0].targetLeft = 9;
    Update(0);
    EXPECT_EQ(voices[0].volume, 5u);
    EXPECT_EQ(voices[0].panning, 7u);
    EXPECT_EQ(voices[0].targetLeft, 9u);
    EXPECT_EQ(voices[0].stepFraction, kStep8363);
    EXPECT_EQ(channel.updateFlags, kUpdatePeriod);  // flags are never cleared here
}

// --- Note start and hand-over ---

TEST_F(VoiceTest, NoteStartOnASilentVoiceStaysOnIt) {
    sample.loopLength = 1000;
    voices[0].startOffset = 300;
    voices[0].positionFraction = 123;
    voices[0].levelLeft = 5;
    voices[0].rampFramesLeft = 9;
    voices[0].backward = 1;
    Update(kUpdateTrigger | kUpdateVolume | kUpdatePanning | kUpdatePeriod);
    EXPECT_EQ(channel.voice, &voices[0]);
    EXPECT_EQ(voices[0].sample, &sample);
    EXPECT_EQ(voices[0].position, 300);
    EXPECT_EQ(voices[0].startOffset, 0u);
    EXPECT_EQ(voices[0].positionFraction, 0u);
    EXPECT_EQ(voices[0].levelLeft, 0);
    EXPECT_EQ(voices[0].rampFramesLeft, 0);
    EXPECT_EQ(voices[0].backward, 0);
    EXPECT_EQ(voices[0].volume, 127u);
    EXPECT_EQ(voices[1].sample, nullptr);
}

TEST_F(VoiceTest, NoteStartWhileSoundingMovesToThePartnerVoice) {
    sample.loopLength = 1000;
    Sample old{};
    Voice& first = voices[0];
    first.sample = &old;
    first.volume = 100;
    first.panning = 40;
    first.startOffset = 0x100;
    first.targetRight = 15;
    first.targetLeft = 84;
    first.position = 500;
    first.positionFraction = 77;
    first.stepWhole = 3;
    first.rampTargets = 0x00540010;
    first.rampStepLeft = -2;
    first.levelLeft = 1000;
    channel.panning = 40;
    Update(kUpdateTrigger);

    Voice& second = voices[1];
    EXPECT_EQ(channel.voice, &second);
    EXPECT_EQ(second.sample, &sample);
    EXPECT_EQ(second.position, 0x100);  // the start offset moved over
    EXPECT_EQ(second.startOffset, 0u);
    EXPECT_EQ(second.volume, 100u);  // no volume update asked for
    EXPECT_EQ(second.panning, 40u);
    EXPECT_EQ(second.rampTargets, 0x00540010u);
    EXPECT_EQ(second.rampStepLeft, -2);
    EXPECT_EQ(second.levelLeft, 0);
    EXPECT_EQ(second.stepFraction, kStep8363);

    // The old voice keeps playing its sample, fading to silence.
    EXPECT_EQ(first.sample, &old);
    EXPECT_EQ(first.position, 500);
    EXPECT_EQ(first.positionFraction, 77u);
    EXPECT_EQ(first.levelLeft, 1000);
    EXPECT_EQ(first.volume, 0u);
    EXPECT_EQ(first.targetRight, 0u);
    EXPECT_EQ(first.targetLeft, 0u);
    EXPECT_EQ(first.stepWhole, 3u);

    // The next start while sounding goes back to the first voice.
    Update(kUpdateTrigger | kUpdateVolume);
    EXPECT_EQ(channel.voice, &first);
    EXPECT_EQ(first.sample, &sample);
    EXPECT_EQ(first.volume, 127u);
    EXPECT_EQ(second.volume, 0u);
}

TEST_F(VoiceTest, SecondChannelAlternatesBetweenItsOwnPair) {
    channel.voice = &voices[3];
    voices[3].sample = &sample;
    Update(kUpdateTrigger);
    EXPECT_EQ(channel.voice, &voices[2]);
    Update(kUpdateTrigger);
    EXPECT_EQ(channel.voice, &voices[3]);
    EXPECT_EQ(voices[0].sample, nullptr);
    EXPECT_EQ(voices[1].sample, nullptr);
}

TEST_F(VoiceTest, NoteStartWithTheEmptySampleStillTakesTheVoice) {
    channel.updateFlags = kUpdateTrigger;
    UpdateVoice(play, channel, emptySample, instrument);
    EXPECT_EQ(voices[0].sample, &emptySample);
    Update(kUpdateTrigger);
    EXPECT_EQ(channel.voice, &voices[1]);
}

}  // namespace
