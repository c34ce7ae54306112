/*
 * Tests the XM effect column of one channel by standing in for the sequencer around EffectRow and
 * EffectTick. The Effects fixture builds a song of four channels, each owning two voices and all
 * sharing one sample and one instrument; RowTick does a reduced version of the row-tick note and
 * instrument handling before EffectRow, and OtherTick resets the per-tick state before EffectTick.
 * PlayRow chains one RowTick and speed + patternDelay - 1 OtherTicks and hands each tick to an
 * observer, which most tests use to record volumes, periods or flags. ProcessRowEffects runs the
 * row tick on several channels in order, as the sequencer does for jumps, breaks, loops and
 * delays.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "play/effects.h"
#include "play/envelope.h"
#include "play/play_state.h"
#include "play/voice_update.h"
#include "song/song.h"

using namespace modplayer;

namespace {

using xm::Effect;
// Short uint8_t names for the effect numbers, so the case tables stay compact.
constexpr uint8_t arpeggio = Effect::arpeggio, portaUp = Effect::portamentoUp, portaDown = Effect::portamentoDown,
                  tonePorta = Effect::tonePortamento, vibrato = Effect::vibrato,
                  tonePortaSlide = Effect::tonePortamentoVolumeSlide, vibratoSlide = Effect::vibratoVolumeSlide,
                  tremolo = Effect::tremolo, setPanning = Effect::setPanning, sampleOffset = Effect::sampleOffset,
                  volumeSlide = Effect::volumeSlide, positionJump = Effect::positionJump, setVolume = Effect::setVolume,
                  patternBreak = Effect::patternBreak, extended = Effect::extended, speedTempo = Effect::speedOrTempo,
                  globalVolume = Effect::globalVolume, globalSlide = Effect::globalVolumeSlide,
                  keyOffEffect = Effect::keyOff, envelopePos = Effect::envelopePosition,
                  panSlide = Effect::panningSlide, multiRetrig = Effect::multiRetrig, tremor = Effect::tremor,
                  extraFine = Effect::extraFinePortamento;

constexpr uint8_t allUpdates = kUpdatePeriod | kUpdateVolume | kUpdatePanning | kUpdateTrigger;

// Holds a Sample followed by room for kSampleSpareValues int16_t values in one zero-initialised
// block with the Sample's alignment; get() views the start of that block as the Sample.
struct SampleBuffer {
    alignas(Sample) unsigned char bytes[sizeof(Sample) + kSampleSpareValues * sizeof(int16_t)]{};
    Sample& get() { return *reinterpret_cast<Sample*>(bytes); }
};

// Linear period of a note numbered from 1: note 1 gives 7680 and each semitone up is 64 lower, so
// note 49 gives 7680 - 48 * 64 = 4608, the fixture's starting period.
int32_t LinearPeriod(uint8_t note) { return 7680 - 64 * (note - 1); }

// One channel's view of what the sequencer does around the effect column.
class Effects : public ::testing::Test {
protected:
    void SetUp() override {
        play.song = &song;
        // At 48000 frames a second, tempo 125 gives 960 samples per tick (see
        // SpeedBelow0x20AndTempoFrom0x20).
        play.sampleRate = 48000;
        song.songLength = 10;
        song.flags = xm::kLinearFrequencies;
        play.globalVolume = 64;
        play.speed = 6;
        // -1 means no jump or break pending; ProcessRowEffects resets both before each row.
        play.nextOrder = -1;
        play.nextRow = -1;
        song.channelCount = 4;
        play.channels = channels;
        play.voices = voices;
        // SetUp is called again inside looped tests, so every channel and voice is rebuilt from
        // its default.
        for (Voice& voice : voices) voice = Voice{};
        for (int c = 0; c < 4; ++c) {
            channels[c] = Channel{};
            // Channel c plays on voices 2c and 2c + 1; the tests only look at the first of the
            // pair.
            channels[c].voice = &voices[2 * c];
            channels[c].volume = 40;
            channels[c].panning = 128;
            channels[c].period = 4608;
            channels[c].notePeriod = 4608;
            // Envelope level 64 and fadeout 65536 are the full values, so they leave the channel
            // volume unscaled.
            channels[c].volumeEnvelope.level = 64;
            channels[c].fadeoutVolume = 65536;
        }
        Sample& s = sample();
        s.length = 0x10000;
        s.loopStart = 0;
        s.loopLength = 0x10000;
        s.volume = 48;
        s.panning = 200;
        instrument = Instrument{};
    }

    Sample& sample() { return sampleBuffer.get(); }
    Channel& channel() { return channels[0]; }

    // The row tick: what ProcessRow does before the effect column (note,
    // instrument) reduced to a linear period and relative note 0.
    void RowTick(Channel& ch, const NoteCell& cell) {
        // Tick 0 is the row tick; the tremolo offset is cleared and the period offset starts from
        // the vibrato offset left standing, as on every tick.
        play.tick = 0;
        ch.tremolo.volumeOffset = 0;
        ch.periodOffset = ch.vibrato.standingOffset;
        ch.updateFlags = kUpdatePeriod | kUpdateVolume;
        // Under 3xx or 5xy the note only becomes the portamento target: noteIndex and period keep
        // the playing note.
        bool portamento = cell.effect == tonePorta || cell.effect == tonePortaSlide;
        if (cell.note >= 1 && cell.note <= 96) {
            if (!portamento) ch.noteIndex = cell.note - 1;
            ch.realNote = cell.note - 1;
            ch.notePeriod = LinearPeriod(cell.note);
            if (!portamento) ch.period = ch.notePeriod;
            if (portamento) ch.portamento.target = ch.notePeriod;
            // Set for every note; EffectRow is expected to drop it again under a tone portamento
            // (TonePortamentoAimsAtTheNewNoteWithoutRestartingIt).
            ch.updateFlags |= kUpdateTrigger;
        }
        // Any instrument number resets volume and panning from the sample and restarts both
        // envelope levels and the fadeout.
        if (cell.instrument != 0) {
            ch.volume = sample().volume;
            ch.panning = sample().panning;
            ch.volumeEnvelope.level = 64;
            ch.panningEnvelope.level = 32;
            ch.fadeoutVolume = 65536;
            ch.updateFlags |= kUpdateVolume | kUpdatePanning;
        }
        EffectRow(ContextOf(play, ch, cell, sample(), instrument));
    }

    void OtherTick(Channel& ch, const NoteCell& cell, int tick) {
        play.tick = tick;
        ch.tremolo.volumeOffset = 0;
        ch.periodOffset = ch.vibrato.standingOffset;
        ch.updateFlags = 0;
        // Effect numbers above Effect::tremor are not passed to EffectTick at all, so they cannot
        // act after the row tick.
        if (cell.effect <= Effect::tremor) EffectTick(ContextOf(play, ch, cell, sample(), instrument));
    }

    // A whole row on channel 0, `observe(tick)` after each of its ticks.
    template <class Observe>
    void PlayRow(const NoteCell& cell, Observe observe) {
        RowTick(channel(), cell);
        observe(0);
        // A row lasts speed + patternDelay ticks; with speed 6 and no delay the observer sees
        // ticks 0 to 5. The delay is cleared afterwards, as it applies to one row.
        int ticks = play.speed + play.patternDelay;
        for (int tick = 1; tick < ticks; ++tick) {
            OtherTick(channel(), cell, tick);
            observe(tick);
        }
        play.patternDelay = 0;
    }
    void PlayRow(const NoteCell& cell) {
        PlayRow(cell, [](int) {});
    }

    // The row tick for several channels, as one ProcessRow run.
    void ProcessRowEffects(const std::vector<NoteCell>& cells) {
        play.nextOrder = -1;
        play.nextRow = -1;
        // positionJumpSeen belongs to one row; clearing it lets a break in the next row pick its
        // order afresh (PositionJumpFlagLastsOneRow).
        play.positionJumpSeen = false;
        for (std::size_t c = 0; c < cells.size(); ++c) RowTick(channels[c], cells[c]);
    }

    Song song{};
    PlayState play{};
    Channel channels[4];
    Voice voices[8]{};
    SampleBuffer sampleBuffer;
    Instrument instrument{};
};

// A cell with only the effect column filled: no note, instrument or volume-column value.
NoteCell Fx(uint8_t effect, uint8_t param) { return NoteCell{0, 0, 0, effect, param}; }

// --- Volume -----------------------------------------------------------------

TEST_F(Effects, VolumeSlideMemoryIsSharedByASlideFiveAndSix) {
    // Axy, 5xy and 6xy must all read the same slide memory: A0F fills it and the second effect's
    // 00 reuses it.
    for (uint8_t second : {volumeSlide, tonePortaSlide, vibratoSlide}) {
        SCOPED_TRACE(testing::Message() << "second effect " << int(second));
        SetUp();
        play.speed = 3;
        channel().volume = 64;
        std::vector<int32_t> volumes;
        auto record = [&](int) { volumes.push_back(channel().volume); };
        PlayRow(Fx(volumeSlide, 0x0F), record);
        PlayRow(Fx(second, 0x00), record);
        // At speed 3 a slide of 15 gives 64, 49, 34 in the first row; the second row holds 34 on
        // its row tick, then 19 and 4.
        EXPECT_EQ(volumes, (std::vector<int32_t>{64, 49, 34, 34, 19, 4}));
    }
}

// Every step stays within 0..64: a slide up at 64 changes nothing, and the
// slide back is heard at once.
TEST_F(Effects, VolumeSlideStaysWithin0To64) {
    channel().volume = 64;
    std::vector<int32_t> volumes;
    std::vector<uint8_t> flags;
    auto record = [&](int) {
        volumes.push_back(channel().volume);
        flags.push_back(channel().updateFlags);
    };
    PlayRow(Fx(volumeSlide, 0x10), record);
    PlayRow(Fx(volumeSlide, 0x01), record);
    PlayRow(Fx(volumeSlide, 0x0F), record);
    // Up 1 at 64 stays 64 for six ticks; down 1 goes 64 to 59; down 15 goes 59, 44, 29, 14 and
    // stops at 0.
    EXPECT_EQ(volumes, (std::vector<int32_t>{64, 64, 64, 64, 64, 64, 64, 63, 62, 61, 60, 59, 59, 44, 29, 14, 0, 0}));
    // Every slide tick flags a volume update, even ticks 1 to 5 where the volume is pinned at 64
    // and does not change.
    for (int tick : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}) EXPECT_EQ(flags[tick], kUpdateVolume);
}

TEST_F(Effects, VolumeSlideHighNibbleWins) {
    play.speed = 3;
    PlayRow(Fx(volumeSlide, 0x31));
    // 0x31 has both nibbles set; only the high nibble counts, so two ticks at speed 3 go up 3
    // each: 40 to 46.
    EXPECT_EQ(channel().volume, 46);
}

// EAx slides up and EBx down once on the row tick, each with its own memory: EB2 then EA0 leaves
// 38, since EA0 finds nothing stored, and EAF twice goes 40, 55, then stops at 64.
TEST_F(Effects, FineVolumeSlidesKeepTheirOwnMemories) {
    struct Case {
        uint8_t first, second;
        int32_t afterFirst, afterSecond;
    };
    const Case cases[] = {
        {0xA3, 0xA0, 43, 46},                                              // EA3 then EA0: up 3 twice
        {0xB2, 0xA0, 38, 38},                                              // EB2 then EA0: EA has no memory yet
        {0xB2, 0xB0, 38, 36}, {0xA3, 0xB0, 43, 43}, {0xA0, 0xB0, 40, 40},  // no memory yet
        {0xAF, 0xAF, 55, 64},                                              // within 0..64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "E" << int(c.first) << " E" << int(c.second));
        SetUp();
        PlayRow(Fx(extended, c.first));
        EXPECT_EQ(channel().volume, c.afterFirst);
        PlayRow(Fx(extended, c.second));
        EXPECT_EQ(channel().volume, c.afterSecond);
    }
}

TEST_F(Effects, SetVolumeIsLimitedTo64) {
    // 0xFF is held at 64; 0 is a real setting and gives silence.
    RowTick(channel(), Fx(setVolume, 0xFF));
    EXPECT_EQ(channel().volume, 64);
    RowTick(channel(), Fx(setVolume, 0x00));
    EXPECT_EQ(channel().volume, 0);
}

TEST_F(Effects, NoteCutActsOnlyOnItsTick) {
    std::vector<int32_t> volumes;
    std::vector<uint8_t> flags;
    auto record = [&](int) {
        volumes.push_back(channel().volume);
        flags.push_back(channel().updateFlags);
    };
    // EC0 names the row tick, yet the volume stays 40 throughout, and the later ticks raise no
    // flags.
    PlayRow(Fx(extended, 0xC0), record);
    EXPECT_EQ(volumes, (std::vector<int32_t>{40, 40, 40, 40, 40, 40}));
    EXPECT_EQ(flags, (std::vector<uint8_t>{kUpdatePeriod | kUpdateVolume, 0, 0, 0, 0, 0}));

    volumes.clear();
    flags.clear();
    PlayRow(Fx(extended, 0xC3), record);
    EXPECT_EQ(volumes, (std::vector<int32_t>{40, 40, 40, 0, 0, 0}));
    // EC3 cuts to 0 on tick 3 and flags a volume update on that tick alone.
    EXPECT_EQ(flags[3], kUpdateVolume);
    EXPECT_EQ(flags[2], 0);
}

// --- Global volume, speed and tempo ----------------------------------------

TEST_F(Effects, GlobalVolumeIsSetToAtMost64) {
    channel().volume = 64;
    // Gxx above 64 is held at 64.
    RowTick(channel(), Fx(globalVolume, 0x80));
    EXPECT_EQ(play.globalVolume, 64);
    UpdateVoice(play, channel(), sample(), instrument);
    // With channel, global and envelope levels all at 64 and full fadeout, the voice gets 127.
    EXPECT_EQ(channel().voice->volume, 127u);
}

TEST_F(Effects, GlobalVolumeIsSlidWithoutLimits) {
    RowTick(channel(), Fx(globalVolume, 0xFF));
    EXPECT_EQ(play.globalVolume, 64);

    play.globalVolume = 4;
    play.speed = 4;
    std::vector<int32_t> values;
    auto record = [&](int) { values.push_back(play.globalVolume); };
    // Speed 4, so three slide ticks per row: 4, 1, -2, -5; the memory repeats down 3 to -14; H21
    // then rises 2 per tick to -8. Nothing holds the value within 0..64.
    PlayRow(Fx(globalSlide, 0x03), record);  // down 3 per tick, below 0
    PlayRow(Fx(globalSlide, 0x00), record);  // memory
    PlayRow(Fx(globalSlide, 0x21), record);  // high nibble wins
    EXPECT_EQ(values, (std::vector<int32_t>{4, 1, -2, -5, -5, -8, -11, -14, -14, -12, -10, -8}));
    EXPECT_EQ(play.globalVolumeSlideMemory, 0x21);
}

// Fxx below 0x20 sets the speed, 0 included, and leaves samplesPerTick; from 0x20 on it sets the
// tempo and leaves speed 6. At 48000 frames that is 48000 * 5 / (2 * bpm): 32 bpm gives 3750, 125
// gives 960 and 255 gives 470.
TEST_F(Effects, SpeedBelow0x20AndTempoFrom0x20) {
    struct Case {
        uint8_t param;
        int32_t speed;
        uint32_t samplesPerTick;
    };
    const Case cases[] = {
        {0x00, 0, 952}, {0x1F, 31, 952}, {0x20, 6, 3750}, {0x7D, 6, 960}, {0xFF, 6, 470},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "F" << std::hex << int(c.param));
        SetUp();
        play.samplesPerTick = 952;
        RowTick(channel(), Fx(speedTempo, c.param));
        EXPECT_EQ(play.speed, c.speed);
        EXPECT_EQ(play.samplesPerTick, c.samplesPerTick);
    }
}

// --- Pitch ------------------------------------------------------------------

// An Amiga period does not wrap (the fixture PortamentosUpAndDownInAmigaMode).
TEST_F(Effects, AmigaPortamentoDownRunsPastSixteenBits) {
    // Flags 0 select Amiga periods; a 2xx slide moves the period by 4 per parameter step, 0x20 * 4
    // = 128, so 65500 becomes 65628 with no wrap.
    song.flags = 0;
    channel().period = 65500;
    RowTick(channel(), Fx(portaDown, 0x20));
    OtherTick(channel(), Fx(portaDown, 0x20), 1);
    EXPECT_EQ(channel().period, 65628);
}

TEST_F(Effects, PortamentosKeepTheirOwnMemoriesAndThePeriodPositive) {
    struct Case {
        uint8_t effect, param, memory;
        int32_t period, expected;
    };
    // Slides move by 4 per step: 1xx from 1000 by 5 gives 980; 1FF from 100 and 1xx from 2 both
    // stop at 1. In linear mode 2xx wraps at 16 bits: -100 + 4 is 65440, 65500 + 128 is 92, and
    // 65532 + 4 wraps to 0 and is then raised to 1.
    const Case cases[] = {
        {portaUp, 0x00, 5, 2, 1},
        {portaUp, 0x05, 0, 1000, 980},
        {portaUp, 0x00, 5, 1000, 980},
        {portaDown, 0x00, 5, 1000, 1020},
        {portaDown, 0x10, 0, 30000, 30064},
        {portaUp, 0xFF, 0, 100, 1},
        // A linear period is 16 bits: a slide down wraps past its top.
        {portaDown, 0x00, 1, -100, 65440},
        {portaDown, 0x20, 0, 65500, 92},
        {portaDown, 0x00, 1, 65532, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.effect) << " " << int(c.param) << " from " << c.period);
        SetUp();
        (c.effect == portaUp ? channel().portamento.upMemory : channel().portamento.downMemory) = c.memory;
        (c.effect == portaUp ? channel().portamento.downMemory : channel().portamento.upMemory) = 9;
        channel().period = c.period;
        RowTick(channel(), Fx(c.effect, c.param));
        EXPECT_EQ(channel().period, c.period);  // the row tick only remembers
        // A vibrato of the volume column on the same tick stays on the slid
        // period (the fixture VolumeColumnVibratoBesideAPortamento).
        channel().periodOffset = 7;
        EffectTick(ContextOf(play, channel(), Fx(c.effect, c.param), sample(), instrument));
        EXPECT_EQ(channel().period, c.expected);
        EXPECT_EQ(channel().periodOffset, 7);
        EXPECT_TRUE(channel().updateFlags & kUpdatePeriod);
    }
}

TEST_F(Effects, FineAndExtraFinePortamentosKeepSeparateMemories) {
    struct Case {
        std::vector<NoteCell> rows;
        std::vector<int32_t> periods;  // after each row
    };
    // E1x and E2x move the period by 4 per step on the row tick (4608 - 12 = 4596), X1x and X2x by
    // 1 (4603); each of the four keeps its own memory, so E20 after E13, X20 after X15 and E10
    // after X12 find none. X35 has a high nibble that is neither 1 nor 2 and does nothing.
    const Case cases[] = {
        {{Fx(extended, 0x13), Fx(extended, 0x10)}, {4596, 4584}},
        {{Fx(extended, 0x23), Fx(extended, 0x20)}, {4620, 4632}},
        {{Fx(extended, 0x13), Fx(extended, 0x20)}, {4596, 4596}},
        {{Fx(extraFine, 0x15), Fx(extraFine, 0x10)}, {4603, 4598}},
        {{Fx(extraFine, 0x23), Fx(extraFine, 0x20)}, {4611, 4614}},
        {{Fx(extraFine, 0x15), Fx(extraFine, 0x20)}, {4603, 4603}},
        {{Fx(extraFine, 0x35), Fx(extraFine, 0x05)}, {4608, 4608}},
        {{Fx(extraFine, 0x12), Fx(extended, 0x10)}, {4606, 4606}},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<int32_t> periods;
        for (const NoteCell& row : c.rows) {
            PlayRow(row);
            periods.push_back(channel().period);
        }
        EXPECT_EQ(periods, c.periods) << int(c.rows[0].effect) << " " << int(c.rows[0].effectParam);
    }
}

TEST_F(Effects, FinePortamentosDoNotLimitThePeriod) {
    // E1F from 10 goes 60 down to -50 and X1F another 15 to -65: unlike 1xx, fine slides hold no
    // lower limit.
    channel().period = 10;
    RowTick(channel(), Fx(extended, 0x1F));
    EXPECT_EQ(channel().period, -50);
    RowTick(channel(), Fx(extraFine, 0x1F));
    EXPECT_EQ(channel().period, -65);
}

// The table is read backwards from the speed: at speed 6 the ticks play
// base, +y, +x, base, +y, +x. Pinned against libopenmpt by the fixture
// ArpeggioCountsDownFromTheSpeed.
TEST_F(Effects, ArpeggioCountsDownFromTheSpeedInBothFrequencyModes) {
    struct Case {
        uint16_t flags;
        uint8_t realNote, param;
        std::vector<int32_t> offsets;  // ticks 0..5
    };
    // 0x37 means x = 3 and y = 7 semitones; linear offsets are 64 per semitone, -448 and -192. The
    // Amiga offsets are differences from the base period, 1712 here, to the periods 7 and 3 notes
    // above. Tick 1 plays +y and tick 2 +x.
    const Case cases[] = {
        {xm::kLinearFrequencies, 48, 0x37, {0, -448, -192, 0, -448, -192}},
        {0, 48, 0x37, {0, 1143 - 1712, 1440 - 1712, 0, 1143 - 1712, 1440 - 1712}},
        // The note is read unsigned: 250 lies far above any audible period.
        {0, 250, 0x37, {0, 0, 0, 0, 0, 0}},
        {xm::kLinearFrequencies, 48, 0x00, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " note " << int(c.realNote) << " param " << std::hex
                                        << int(c.param));
        SetUp();
        song.flags = c.flags;
        channel().realNote = c.realNote;
        std::vector<int32_t> offsets;
        std::vector<bool> pitchUpdated;
        PlayRow(Fx(arpeggio, c.param), [&](int tick) {
            offsets.push_back(channel().periodOffset);
            if (tick > 0) pitchUpdated.push_back(channel().updateFlags & kUpdatePeriod);
        });
        EXPECT_EQ(offsets, c.offsets);
        if (c.param != 0) {
            // The base-note tick 3 raises no period update; the ticks with a semitone do.
            EXPECT_EQ(pitchUpdated, (std::vector<bool>{true, true, false, true, true}));
        }
    }
}

// Each repeat of a delayed row reads the table afresh, from the speed itself
// on its first tick (the fixture ArpeggioStartsOverInEachRepeatOfADelayedRow).
TEST_F(Effects, ArpeggioStartsOverInEachRepeatOfADelayedRow) {
    play.speed = 4;
    play.patternDelay = 4;
    std::vector<int32_t> offsets;
    PlayRow(Fx(arpeggio, 0x12), [&](int) { offsets.push_back(channel().periodOffset); });
    // Speed 4 with a delay of 4 gives 8 ticks. 0x12 gives +x = -64 and +y = -128. Ticks 1 to 3
    // read indexes 3, 2, 1: base, +y, +x. Tick 4 starts the repeat at index 4, +x, then base, +y,
    // +x.
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 0, -128, -64, -64, 0, -128, -64}));
}

// Past index 15 the table gives the base note once, then +y: at speed 20 the
// ticks 1 to 3 (indexes 19 to 17) play +y, tick 4 the base note, and from
// tick 5 (index 15) on the cycle base, +y, +x (the fixture ArpeggioPastTheTableEnd).
TEST_F(Effects, ArpeggioPastTheTableEnd) {
    play.speed = 20;
    std::vector<int32_t> offsets;
    PlayRow(Fx(arpeggio, 0x47), [&](int) { offsets.push_back(channel().periodOffset); });
    EXPECT_EQ(std::vector<int32_t>(offsets.begin(), offsets.begin() + 8),
              (std::vector<int32_t>{0, -448, -448, -448, 0, 0, -448, -256}));
}

// With linear frequencies the arpeggio starts from the semitone nearest the
// slid period and stops at the note above B-7 (the fixtures
// ArpeggioAfterASlideStaysOnSemitones and ArpeggioStopsAtTheTopNote).
TEST_F(Effects, ArpeggioPlaysOnTheSemitoneGridUpToItsTopNote) {
    struct Case {
        int32_t period;
        int8_t finetune;
        uint8_t param;
        int32_t offset;  // on tick 2 of speed 6: +x
    };
    // Each offset is the target period minus the slid period. 4548 is nearer 4544, C#4, than 4608,
    // so +4 semitones lands at 4544 - 256. 0xC0 from 93 semitones up asks for 105 but is held at
    // 96, the note above B-7.
    const Case cases[] = {
        {4608 - 60, 0, 0x40, 4608 - 64 - 256 - (4608 - 60)},  // nearer to C#4 than to C-4
        {4608 - 20, 0, 0x40, 4608 - 256 - (4608 - 20)},
        {4608 + 12, -24, 0x10, 4608 + 12 - 64 - (4608 + 12)},  // the finetune's own grid
        {7680 - 64 * 93, 0, 0xC0, 7680 - 64 * 96 - (7680 - 64 * 93)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.period << " param " << std::hex << int(c.param));
        SetUp();
        channel().period = c.period;
        channel().finetune = c.finetune;
        OtherTick(channel(), Fx(arpeggio, c.param), 2);
        EXPECT_EQ(channel().periodOffset, c.offset);
    }
}

TEST_F(Effects, TonePortamentoAimsAtTheNewNoteWithoutRestartingIt) {
    channel().portamento.toneSpeed = 9;
    // Note 61 under 3xx with parameter 0: the target becomes its period while the playing period
    // and the remembered speed 9 stay.
    NoteCell cell{49 + 12, 0, 0, tonePorta, 0x00};
    RowTick(channel(), cell);
    EXPECT_EQ(channel().portamento.target, LinearPeriod(61));
    EXPECT_EQ(channel().period, 4608);
    EXPECT_EQ(channel().portamento.toneSpeed, 9);
    EXPECT_FALSE(channel().updateFlags & kUpdateTrigger);

    // 5xy also aims at its note but stores its parameter as the volume slide memory and keeps the
    // tone portamento speed.
    cell = NoteCell{25, 0, 0, tonePortaSlide, 0x0C};
    RowTick(channel(), cell);
    EXPECT_EQ(channel().portamento.target, LinearPeriod(25));
    EXPECT_EQ(channel().slides.memory, 0x0C);
    EXPECT_FALSE(channel().updateFlags & kUpdateTrigger);

    // 3xx without a note only sets the speed; the target from the last note stays.
    RowTick(channel(), NoteCell{0, 0, 0, tonePorta, 0x20});
    EXPECT_EQ(channel().portamento.toneSpeed, 0x20);
    EXPECT_EQ(channel().portamento.target, LinearPeriod(25));
}

TEST_F(Effects, VibratoAndTremoloSettingsKeepZeroNibbles) {
    channel().vibrato.speed = 3;
    channel().vibrato.depth = 4;
    // A zero nibble in 4xy keeps the stored value: 0x50 changes only the speed, 0x07 only the
    // depth. 7xy works the same for the tremolo.
    RowTick(channel(), Fx(vibrato, 0x50));
    EXPECT_EQ(channel().vibrato.speed, 5);
    EXPECT_EQ(channel().vibrato.depth, 4);
    RowTick(channel(), Fx(vibrato, 0x07));
    EXPECT_EQ(channel().vibrato.speed, 5);
    EXPECT_EQ(channel().vibrato.depth, 7);

    channel().tremolo.speed = 3;
    channel().tremolo.depth = 4;
    channel().tremolo.position = 16;
    RowTick(channel(), Fx(tremolo, 0x90));
    EXPECT_EQ(channel().tremolo.speed, 9);
    EXPECT_EQ(channel().tremolo.depth, 4);
    RowTick(channel(), Fx(tremolo, 0x0F));
    EXPECT_EQ(channel().tremolo.depth, 15);
    // The row tick of 7xy neither moves the tremolo position nor applies an offset; tick 1 does
    // both and flags a volume update.
    EXPECT_EQ(channel().tremolo.volumeOffset, 0);  // no tremolo on the row tick
    EXPECT_EQ(channel().tremolo.position, 16);
    OtherTick(channel(), Fx(tremolo, 0x0F), 1);
    EXPECT_NE(channel().tremolo.volumeOffset, 0);
    EXPECT_TRUE(channel().updateFlags & kUpdateVolume);
}

// The row tick keeps the offset of the vibrato's last tick without moving
// on; every other tick takes the parameter's nonzero nibbles again, steps and
// leaves its offset standing. Pinned by the fixtures
// VibratoHoldsItsOffsetOnTheRowTick and VibratoTakesItsParameterAgainOnEveryTick.
TEST_F(Effects, VibratoHoldsOnTheRowTickAndTakesItsParameterOnTheOthers) {
    channel().vibrato.position = 8;
    channel().vibrato.speed = 2;
    channel().vibrato.depth = 4;
    channel().vibrato.standingOffset = -5;
    // On the row tick the position stays 8 and the standing offset -5 becomes the period offset.
    RowTick(channel(), Fx(vibrato, 0x00));
    EXPECT_EQ(channel().vibrato.position, 8);
    EXPECT_EQ(channel().periodOffset, -5);
    channel().vibrato.speed = 9;  // as a volume-column speed on the same row would
    // 0x3F takes speed 3 and depth 15 again, overriding the 9 set just before. The waveform gives
    // 180 at position 8, so the offset is 180 * 15 >> 5 = 84, it stays standing, and the position
    // steps by 3 to 11.
    OtherTick(channel(), Fx(vibrato, 0x3F), 1);
    EXPECT_EQ(channel().periodOffset, 180 * 15 >> 5);
    EXPECT_EQ(channel().vibrato.standingOffset, 180 * 15 >> 5);
    EXPECT_EQ(channel().vibrato.position, 11);
    EXPECT_TRUE(channel().updateFlags & kUpdatePeriod);
    RowTick(channel(), Fx(vibratoSlide, 0x01));
    EXPECT_EQ(channel().vibrato.position, 11);
    EXPECT_EQ(channel().periodOffset, 180 * 15 >> 5);
    // 6xy keeps the stored speed and depth: from position 11, where the waveform gives 224, the
    // offset is 224 * 15 >> 5 = 105 and the position moves on to 14.
    OtherTick(channel(), Fx(vibratoSlide, 0x01), 1);
    EXPECT_EQ(channel().vibrato.position, 14);
    EXPECT_EQ(channel().periodOffset, 224 * 15 >> 5);
}

// An arpeggio plays from the plain period, on its ticks without a semitone
// too: the offset a volume-column vibrato left standing ends.
TEST_F(Effects, ArpeggioEndsAStandingVibratoOffset) {
    song.flags = xm::kLinearFrequencies;
    channel().vibrato.standingOffset = 9;
    // Tick 3 at speed 6 is a base-note tick of the arpeggio, yet it still clears the standing
    // offset and flags the period.
    OtherTick(channel(), Fx(arpeggio, 0x37), 3);
    EXPECT_EQ(channel().periodOffset, 0);
    EXPECT_EQ(channel().vibrato.standingOffset, 0);
    EXPECT_TRUE(channel().updateFlags & kUpdatePeriod);
}

// A row without 4xy/6xy after one with it ends the standing offset; a row
// with either, or after a volume-column vibrato, keeps it. Pinned by the
// fixtures EffectColumnVibratoEndsWithTheFirstRowWithoutIt and
// VolumeColumnVibratoOffsetStaysOnLaterRows.
TEST(EffectChanges, OnlyARowWithoutVibratoAfterOneWithItEndsTheStandingOffset) {
    struct Case {
        uint8_t lastEffect, effect;
        int32_t standingAfter;
    };
    // Only a move from 4xy or 6xy to an effect that is neither clears the offset; any other pair
    // keeps 12. lastEffect always takes the new effect.
    const Case cases[] = {
        {Effect::vibrato, Effect::vibrato, 12},
        {Effect::vibrato, Effect::vibratoVolumeSlide, 12},
        {Effect::vibratoVolumeSlide, Effect::vibrato, 12},
        {Effect::vibrato, Effect::arpeggio, 0},
        {Effect::vibratoVolumeSlide, Effect::portamentoUp, 0},
        {Effect::arpeggio, Effect::arpeggio, 12},
        {Effect::volumeSlide, Effect::portamentoUp, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "last " << int(c.lastEffect) << " now " << int(c.effect));
        Channel channel{};
        channel.lastEffect = c.lastEffect;
        channel.vibrato.standingOffset = 12;
        EffectChanges(channel, c.effect);
        EXPECT_EQ(channel.vibrato.standingOffset, c.standingAfter);
        EXPECT_EQ(channel.lastEffect, c.effect);
    }
}

TEST_F(Effects, GlissandoControlSwitchesOnWithANonzeroNibble) {
    // E3x turns glissando on for any nonzero x and off for 0.
    RowTick(channel(), Fx(extended, 0x31));
    EXPECT_EQ(channel().portamento.glissando, 1);
    RowTick(channel(), Fx(extended, 0x30));
    EXPECT_EQ(channel().portamento.glissando, 0);
}

TEST_F(Effects, WaveControlsSetTheirOwnEffectsControl) {
    channel().vibrato.control = 0x1;
    channel().tremolo.control = 0x2;
    // E4x replaces the whole vibrato control with x and E7x the tremolo control; neither touches
    // the other's.
    RowTick(channel(), Fx(extended, 0x46));
    EXPECT_EQ(channel().vibrato.control, 0x6);
    EXPECT_EQ(channel().tremolo.control, 0x2);
    RowTick(channel(), Fx(extended, 0x7F));
    EXPECT_EQ(channel().vibrato.control, 0x6);
    EXPECT_EQ(channel().tremolo.control, 0xF);
}

// E5x tunes only the note beside it (the sequencer reads it with the note);
// the effect itself changes nothing, least of all the shared sample.
TEST_F(Effects, SetFinetuneLeavesTheSampleAndTheChannelAlone) {
    sample().finetune = -100;
    channel().finetune = 20;
    RowTick(channel(), Fx(extended, 0x58));
    EXPECT_EQ(sample().finetune, -100);
    EXPECT_EQ(channel().finetune, 20);
    EXPECT_EQ(channel().period, 4608);
    // emptySample is the player's shared empty sample; E5F on it must leave its finetune at 0.
    EffectRow(ContextOf(play, channel(), Fx(extended, 0x5F), emptySample, instrument));
    EXPECT_EQ(emptySample.finetune, 0);
}

// --- Panning ----------------------------------------------------------------

TEST_F(Effects, SetPanning) {
    // 8xx sets the panning to the parameter itself; E8x sets x * 16, so E8F gives 240.
    RowTick(channel(), Fx(setPanning, 0x33));
    EXPECT_EQ(channel().panning, 0x33);
    EXPECT_TRUE(channel().updateFlags & kUpdatePanning);
    RowTick(channel(), Fx(extended, 0x8F));
    EXPECT_EQ(channel().panning, 240);
    EXPECT_TRUE(channel().updateFlags & kUpdatePanning);
}

TEST_F(Effects, PanningSlideClampsOnTheTicks) {
    struct Case {
        int32_t panning;
        uint8_t param, memory;
        std::vector<int32_t> afterTicks;  // ticks 1..3
        bool rowUpdatesPanning;
    };
    // Pxy slides by 1 per step: P20 up 2 stops at 255 and P02 down 2 at 0. P00 reuses memory 0x30
    // and, in these cases, is the only one that flags panning on the row tick. P34 follows the
    // high nibble. From 300, P01 goes down by 1 with no clamp to 255.
    const Case cases[] = {
        {250, 0x20, 0, {252, 254, 255}, true},     {5, 0x02, 0, {3, 1, 0}, true},
        {100, 0x00, 0x30, {103, 106, 109}, false}, {100, 0x34, 0, {103, 106, 109}, true},
        {300, 0x01, 0, {299, 298, 297}, true},  // only the edge it moves toward clamps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "P" << std::hex << int(c.param) << " from " << std::dec << c.panning);
        SetUp();
        play.speed = 4;
        channel().panning = c.panning;
        channel().slides.panningMemory = c.memory;
        std::vector<int32_t> values;
        PlayRow(Fx(panSlide, c.param), [&](int tick) {
            if (tick == 0) {
                EXPECT_EQ(channel().panning, c.panning);
                EXPECT_EQ(bool(channel().updateFlags & kUpdatePanning), c.rowUpdatesPanning);
            } else {
                values.push_back(channel().panning);
                // Every later tick flags exactly a panning update, even at an edge where the value
                // does not move.
                EXPECT_EQ(channel().updateFlags, kUpdatePanning);
            }
        });
        EXPECT_EQ(values, c.afterTicks);
    }
}

// --- Sample offset ----------------------------------------------------------

TEST_F(Effects, SampleOffsetInsideTheSampleWaitsForTheNextStart) {
    struct Case {
        uint32_t length, loopStart, loopLength;
        uint8_t param;
        uint32_t memory, startOffset;
    };
    // 9xx gives an offset of 256 * xx: 0x08 gives 0x800 and 0x1F gives 0x1F00, below the loop's
    // end at 0x2000; 900 reuses the stored 0x8000.
    const Case cases[] = {
        {0x1000, 0, 0x1000, 0x08, 0, 0x800},
        {0x4000, 0x1000, 0x1000, 0x1F, 0, 0x1F00},
        {0x10000, 0, 0x10000, 0x00, 0x8000, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "9" << std::hex << int(c.param));
        SetUp();
        sample().length = c.length;
        sample().loopStart = c.loopStart;
        sample().loopLength = c.loopLength;
        channel().sampleOffset = c.memory;
        channel().voice->position = 1234;
        RowTick(channel(), NoteCell{49, 0, 0, sampleOffset, c.param});
        EXPECT_EQ(channel().voice->startOffset, c.startOffset);
        // The offset is kept as startOffset for the next start; the voice's current position stays
        // 1234.
        EXPECT_EQ(channel().voice->position, 1234);
        EXPECT_TRUE(channel().updateFlags & kUpdateTrigger);
    }
}

// At or past the sample's end (its loop's end) the note starts silent.
TEST_F(Effects, SampleOffsetAtOrPastTheEndStartsTheNoteSilent) {
    struct Case {
        uint32_t length, loopStart, loopLength;
        uint8_t param;
    };
    // The limit is the loop's end when the sample loops: 0x1000 + 0x1000 = 0x2000, which 0x20 *
    // 256 reaches. UpdateVoice then leaves the voice without a sample and with offset 0.
    const Case cases[] = {
        {0x1000, 0, 0x1000, 0x20},
        {0x1000, 0, 0x1000, 0x10},       // exactly the end
        {0x4000, 0x1000, 0x1000, 0x20},  // past the loop, inside the data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "9" << std::hex << int(c.param));
        SetUp();
        sample().length = c.length;
        sample().loopStart = c.loopStart;
        sample().loopLength = c.loopLength;
        channel().voice->sample = &sample();
        RowTick(channel(), NoteCell{49, 0, 0, sampleOffset, c.param});
        EXPECT_TRUE(channel().updateFlags & kUpdateTrigger);
        EXPECT_EQ(channel().sampleOffset, 256u * c.param);
        UpdateVoice(play, channel(), sample(), instrument);
        EXPECT_EQ(channel().voice->sample, nullptr);
        EXPECT_EQ(channel().voice->startOffset, 0u);
    }
}

// Without a note in its cell, or under a tone portamento, 9xx does nothing,
// its memory included; every other note starts at the sample's beginning.
TEST_F(Effects, SampleOffsetOnlyForTheNoteOfItsCell) {
    sample().length = 0x10000;
    sample().loopLength = 0x10000;
    Sample* playing = &sample();
    channel().voice->sample = playing;
    channel().voice->position = 500;
    channel().sampleOffset = 0x100;
    PlayRow(NoteCell{0, 0, 0, sampleOffset, 0x80});
    EXPECT_EQ(channel().voice->position, 500);
    EXPECT_EQ(channel().voice->startOffset, 0u);
    // Without a note the 980 cell leaves the playing position, startOffset and the stored 0x100 as
    // they were.
    EXPECT_EQ(channel().sampleOffset, 0x100u);

    // A note with no 9xx starts at position 0, though the memory still holds 0x100.
    RowTick(channel(), NoteCell{49, 0, 0, 0, 0});
    UpdateVoice(play, channel(), sample(), instrument);
    EXPECT_EQ(channel().voice->sample, playing);
    EXPECT_EQ(channel().voice->position, 0);
}

// --- Retrigger and tremor ---------------------------------------------------

// The count runs over every tick, the row tick included (its volume column
// is empty here), and restarts the note when it reaches the interval.
TEST_F(Effects, MultiRetrigRestartsWhenItsCountReachesTheInterval) {
    struct Case {
        uint8_t param;
        uint8_t code, interval;  // memories before the row
        std::vector<int> restartTicks;
        std::vector<int32_t> volumes;  // ticks 0..5
    };
    // Rxy: y is the interval, x the volume code. R81 restarts on every tick with no change; R14
    // counts ticks 0 to 3 and restarts on tick 3 with 1 off the volume. R00 reuses stored code 1
    // and interval 4. R02 restarts on ticks 1, 3, 5. R97 has an interval longer than the row.
    const Case cases[] = {
        {0x81, 0, 0, {0, 1, 2, 3, 4, 5}, {40, 40, 40, 40, 40, 40}},
        {0x14, 0, 0, {3}, {40, 40, 40, 39, 39, 39}},
        {0x00, 1, 4, {3}, {40, 40, 40, 39, 39, 39}},
        {0x02, 0, 0, {1, 3, 5}, {40, 40, 40, 40, 40, 40}},
        {0x10, 0, 2, {1, 3, 5}, {40, 39, 39, 38, 38, 37}},
        {0x97, 0, 0, {}, {40, 40, 40, 40, 40, 40}},
        {0x00, 0, 0, {}, {40, 40, 40, 40, 40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "R" << std::hex << int(c.param));
        SetUp();
        channel().retrig.volumeCode = c.code;
        channel().retrig.interval = c.interval;
        std::vector<int> restarts;
        std::vector<int32_t> volumes;
        PlayRow(Fx(multiRetrig, c.param), [&](int tick) {
            volumes.push_back(channel().volume);
            if (channel().updateFlags & kUpdateTrigger) restarts.push_back(tick);
        });
        EXPECT_EQ(restarts, c.restartTicks);
        EXPECT_EQ(volumes, c.volumes);
    }
}

TEST_F(Effects, MultiRetrigVolumeTable) {
    // New volume for codes 0..15 from 40 and from 10, within 0..64.
    const int32_t from40[16] = {40, 39, 38, 36, 32, 24, 25, 20, 40, 41, 42, 44, 48, 56, 60, 64};
    const int32_t from10[16] = {10, 9, 8, 6, 2, 0, 6, 5, 10, 11, 12, 14, 18, 26, 15, 20};
    for (int code = 0; code < 16; ++code) {
        for (auto [start, expected] : {std::pair{40, from40[code]}, std::pair{10, from10[code]}}) {
            SCOPED_TRACE(testing::Message() << "code " << code << " from " << start);
            SetUp();
            channel().volume = start;
            channel().retrig.volumeCode = static_cast<uint8_t>(code);
            channel().retrig.interval = 1;
            OtherTick(channel(), Fx(multiRetrig, 0x00), 1);
            EXPECT_EQ(channel().volume, expected);
            // Code 0 flags only the restart; every other code also flags the volume, code 8
            // included.
            uint8_t flags = code == 0 ? kUpdateTrigger : kUpdateTrigger | kUpdateVolume;
            EXPECT_EQ(channel().updateFlags, flags);
        }
    }
}

// A volume or a panning in the cell's volume column is set again at every
// restart.
TEST_F(Effects, MultiRetrigSetsTheVolumeColumnAgain) {
    channel().volume = 20;
    channel().retrig.volumeCode = 15;
    channel().retrig.interval = 1;
    // Code 15 doubles 20 to 40, then the volume column 0x30 sets 0x20. On the next tick 0x20
    // doubles to 0x40 and 0xC4 sets the panning to 4 * 16 = 0x40.
    OtherTick(channel(), NoteCell{0, 0, 0x30, multiRetrig, 0x00}, 1);
    EXPECT_EQ(channel().volume, 0x20);
    OtherTick(channel(), NoteCell{0, 0, 0xC4, multiRetrig, 0x00}, 2);
    EXPECT_EQ(channel().volume, 0x40);
    EXPECT_EQ(channel().panning, 0x40);
}

TEST_F(Effects, RetriggerEveryYTicks) {
    play.speed = 7;
    std::vector<int> restarts;
    PlayRow(Fx(extended, 0x93), [&](int tick) {
        if (tick == 0) return;
        // A restart flags trigger, volume and period together; every other tick must flag nothing.
        if (channel().updateFlags == (kUpdateTrigger | kUpdateVolume | kUpdatePeriod)) {
            restarts.push_back(tick);
        } else {
            EXPECT_EQ(channel().updateFlags, 0);
        }
    });
    // E93 at speed 7 restarts on ticks 3 and 6; E90 does nothing after the row tick.
    EXPECT_EQ(restarts, (std::vector<int>{3, 6}));

    PlayRow(Fx(extended, 0x90), [&](int tick) {
        if (tick > 0) {
            EXPECT_EQ(channel().updateFlags, 0);
        }
    });
}

// On the ticks after the row tick the tremor counts its phase down: T21 sounds
// for 3 ticks and is silent for 2, across rows; the row tick keeps what the
// last tick left.
TEST_F(Effects, TremorCycleCarriesAcrossRows) {
    play.speed = 3;
    std::string pattern;
    auto record = [&](int) { pattern += channel().tremor.silenced ? 'S' : 'A'; };
    // T21 holds 2 + 1 = 3 sounding ticks and 1 + 1 = 2 silent ones, counted only on ticks after
    // the row tick: rows one to four record AAA, AAS, SSA, AAA.
    PlayRow(Fx(tremor, 0x21), record);
    PlayRow(Fx(tremor, 0x00), record);
    PlayRow(Fx(tremor, 0x00), record);
    PlayRow(Fx(tremor, 0x00), record);
    EXPECT_EQ(pattern, "AAAAASSSAAAA");
    EXPECT_EQ(channel().tremor.onTicks, 2);
    EXPECT_EQ(channel().tremor.offTicks, 1);
}

// The silence of an off phase stays until the volume is set. (libopenmpt
// keeps it silent after a set volume too.)
TEST_F(Effects, TremorSilenceEndsWhenTheVolumeIsSet) {
    play.speed = 3;
    PlayRow(Fx(tremor, 0x00));
    // On-ticks 0 and off-ticks 3 put the next row's ticks in the off phase, so the channel is
    // silenced.
    channel().tremor.onTicks = 0;
    channel().tremor.offTicks = 3;
    PlayRow(Fx(tremor, 0x00));
    ASSERT_TRUE(channel().tremor.silenced);
    // A row without the tremor keeps it silenced; only the set volume on the next row clears it.
    PlayRow(Fx(0x00, 0x00));
    EXPECT_TRUE(channel().tremor.silenced);
    RowTick(channel(), Fx(setVolume, 0x20));
    EXPECT_FALSE(channel().tremor.silenced);
}

// E90 restarts the note on the row tick; E9y with y of 1 or more on the
// ticks that are multiples of y.
TEST_F(Effects, RetriggerZeroRestartsOnTheRowTick) {
    std::vector<int> restarts;
    PlayRow(Fx(extended, 0x90), [&](int tick) {
        if (channel().updateFlags & kUpdateTrigger) restarts.push_back(tick);
    });
    // E90 flags the restart once, on tick 0.
    EXPECT_EQ(restarts, (std::vector<int>{0}));
}

// --- Envelope position ------------------------------------------------------

class EnvelopePosition : public Effects {
protected:
    void SetUp() override {
        Effects::SetUp();
        // Volume envelope of three points, (0, 64), (16, 32) and (48, 0): down 2 a tick to tick
        // 16, then down 1 a tick to tick 48.
        instrument.volumeEnvelopeFlags = xm::envelopeOn;
        instrument.volumePointCount = 3;
        instrument.volumeEnvelope[0] = {0, 64};
        instrument.volumeEnvelope[1] = {16, 32};
        instrument.volumeEnvelope[2] = {48, 0};
        // The envelope starts finished at level 50, so any change in these fields comes from L.
        channel().runs.volumeEnvelope.done = 1;
        channel().volumeEnvelope.level = 50;
    }
};

// L takes the step of the tick it names: the level there, the tick counter
// one on, and a point's own tick reaches that point, which is passed (or
// ends the envelope) as the envelope would on its way there.
TEST_F(EnvelopePosition, StandsWhereTheEnvelopeIsAtThatTick) {
    struct Case {
        uint8_t param;
        int32_t tick, point, slope, envVolume;
        uint8_t done;
    };
    // L20 is tick 32: level 32 - 16 = 16, counter 0x21, next point 2, slope -1 per tick in 16.16
    // (-65536). L00 gives level 64 and slope -2. L10 stands on point 1 and passes it at once; L30
    // stands on the last point and ends the envelope.
    const Case cases[] = {
        {0x20, 0x21, 2, -65536, 16, 0}, {0x00, 0x01, 1, -131072, 64, 0},
        {0x10, 0x11, 2, -65536, 32, 0},                                 // on point 1: passed at once
        {0x11, 0x12, 2, -65536, 31, 0}, {0x30, 0x30, 2, -65536, 0, 1},  // on the last point: the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "L" << std::hex << int(c.param));
        SetUp();
        RowTick(channel(), Fx(envelopePos, c.param));
        EXPECT_EQ(channel().runs.volumeEnvelope.done, c.done);
        EXPECT_EQ(channel().runs.volumeEnvelope.tick, c.tick);
        EXPECT_EQ(channel().runs.volumeEnvelope.point, c.point);
        EXPECT_EQ(channel().volumeEnvelope.level, c.envVolume);
        if (c.done == 0) {
            EXPECT_EQ(channel().runs.volumeEnvelope.slope, c.slope);
            EXPECT_EQ(channel().volumeEnvelope.value, c.envVolume * 65536);
        }
    }
}

// The tick after L moves on by one step from there, as on any other tick.
TEST_F(EnvelopePosition, TheNextTickMovesOnFromThePosition) {
    for (uint8_t param : {0x0F, 0x10, 0x11}) {
        SCOPED_TRACE(testing::Message() << "L" << std::hex << int(param));
        SetUp();
        RowTick(channel(), Fx(envelopePos, param));
        EnvelopeStep(channel(), instrument, EnvelopeKind::volume);
        // After Lp and one step the level is that of tick p + 1: 0x0F gives 64 - 32 = 32, 0x11
        // gives 32 - 2 = 30.
        const int32_t expected = param + 1 <= 16 ? 64 - 2 * (param + 1) : 32 - (param + 1 - 16);
        EXPECT_EQ(channel().volumeEnvelope.level, expected);
    }
}

// Landing on a sustain point holds there while the key is held, and moves on
// once it is released (test: EnvelopePosition LandingOnAPointReachesIt).
TEST_F(EnvelopePosition, LandingOnTheSustainPointHoldsThere) {
    instrument.volumeEnvelopeFlags = xm::envelopeOn | xm::envelopeSustain;
    instrument.volumeSustainPoint = 1;
    RowTick(channel(), Fx(envelopePos, 0x10));
    // While the key is held, four steps leave the level at the sustain point's 32; once released,
    // two steps give 31.
    for (int tick = 0; tick < 4; ++tick) EnvelopeStep(channel(), instrument, EnvelopeKind::volume);
    EXPECT_EQ(channel().volumeEnvelope.level, 32);
    EXPECT_EQ(channel().runs.volumeEnvelope.point, 1);
    channel().runs.keyOff = 1;
    EnvelopeStep(channel(), instrument, EnvelopeKind::volume);
    EnvelopeStep(channel(), instrument, EnvelopeKind::volume);
    EXPECT_EQ(channel().volumeEnvelope.level, 31);
}

// Landing on the loop's end goes on past it; the loop applies again only
// when the envelope comes back to that point on its own (test:
// EnvelopePosition OnTheLoopEndGoesPastIt).
TEST_F(EnvelopePosition, LandingOnTheLoopEndGoesPastIt) {
    instrument.volumeEnvelopeFlags = xm::envelopeOn | xm::envelopeLoop;
    instrument.volumeLoopStart = 0;
    instrument.volumeLoopEnd = 1;
    // L10 lands on the loop end, point 1, and moves on to point 2 instead of looping, so the next
    // step goes down to 31.
    RowTick(channel(), Fx(envelopePos, 0x10));
    EXPECT_EQ(channel().volumeEnvelope.level, 32);
    EXPECT_EQ(channel().runs.volumeEnvelope.point, 2);
    EnvelopeStep(channel(), instrument, EnvelopeKind::volume);
    EXPECT_EQ(channel().volumeEnvelope.level, 31);

    // L0F is one tick before point 1; the next step reaches it on its own, so the loop sends the
    // envelope back to 64.
    RowTick(channel(), Fx(envelopePos, 0x0F));
    EnvelopeStep(channel(), instrument, EnvelopeKind::volume);
    EXPECT_EQ(channel().volumeEnvelope.level, 64);
    EXPECT_EQ(channel().runs.volumeEnvelope.point, 1);
}

TEST_F(EnvelopePosition, BeyondTheLastPointFinishesTheEnvelope) {
    channel().runs.volumeEnvelope.done = 0;
    channel().runs.volumeEnvelope.point = 1;
    // L40 is tick 64, past the last point at 48: the envelope ends at that point's level, 0.
    RowTick(channel(), Fx(envelopePos, 0x40));
    EXPECT_EQ(channel().runs.volumeEnvelope.done, 1);
    EXPECT_EQ(channel().volumeEnvelope.level, 0);
    EXPECT_EQ(channel().runs.volumeEnvelope.point, 2);
}

TEST_F(EnvelopePosition, NeedsTheVolumeEnvelopeOn) {
    // Without envelopeOn in the volume envelope's flags, L changes nothing: done, level 50 and
    // tick 0 stay.
    instrument.volumeEnvelopeFlags = xm::envelopeSustain | xm::envelopeLoop;
    instrument.panningEnvelopeFlags = xm::envelopeOn;
    RowTick(channel(), Fx(envelopePos, 0x20));
    EXPECT_EQ(channel().runs.volumeEnvelope.done, 1);
    EXPECT_EQ(channel().volumeEnvelope.level, 50);
    EXPECT_EQ(channel().runs.volumeEnvelope.tick, 0);
}

// Without the volume envelope's sustain flag L leaves the panning envelope
// where it is.
TEST_F(EnvelopePosition, LeavesThePanningEnvelopeAlone) {
    instrument.panningEnvelopeFlags = xm::envelopeOn;
    instrument.panningPointCount = 2;
    instrument.panningEnvelope[0] = {0, 0};
    instrument.panningEnvelope[1] = {64, 64};
    channel().runs.panningEnvelope.tick = 5;
    channel().runs.panningEnvelope.point = 1;
    channel().panningEnvelope.level = 40;
    RowTick(channel(), Fx(envelopePos, 0x20));
    EXPECT_EQ(channel().runs.panningEnvelope.tick, 5);
    EXPECT_EQ(channel().runs.panningEnvelope.point, 1);
    EXPECT_EQ(channel().panningEnvelope.level, 40);
}

// With the volume envelope's sustain flag, whether that envelope is on or
// not, L moves the panning envelope too (test: EnvelopePosition
// MovesThePanningEnvelopeWithTheVolumeSustainFlag).
TEST_F(EnvelopePosition, MovesThePanningEnvelopeWithTheVolumeSustainFlag) {
    // Tick 32 lies halfway between panning points (0, 0) and (64, 64), so the level is 32 and the
    // panning is flagged.
    for (uint8_t volumeFlags : {xm::envelopeOn | xm::envelopeSustain, int{xm::envelopeSustain}}) {
        SCOPED_TRACE(testing::Message() << "volume envelope flags " << int(volumeFlags));
        SetUp();
        instrument.volumeEnvelopeFlags = volumeFlags;
        instrument.panningEnvelopeFlags = xm::envelopeOn;
        instrument.panningPointCount = 2;
        instrument.panningEnvelope[0] = {0, 0};
        instrument.panningEnvelope[1] = {64, 64};
        RowTick(channel(), Fx(envelopePos, 0x20));
        EXPECT_EQ(channel().panningEnvelope.level, 32);
        EXPECT_EQ(channel().runs.panningEnvelope.tick, 0x21);
        EXPECT_EQ(channel().runs.panningEnvelope.point, 1);
        EXPECT_TRUE(channel().updateFlags & kUpdatePanning);
    }
}

TEST_F(EnvelopePosition, EqualTimesGiveAFlatSegment) {
    // With two points at time 0 the segment has slope 0, and L00 stands past point 0 at its level
    // 64.
    instrument.volumeEnvelope[1] = {0, 32};
    RowTick(channel(), Fx(envelopePos, 0x00));
    EXPECT_EQ(channel().runs.volumeEnvelope.slope, 0);
    EXPECT_EQ(channel().runs.volumeEnvelope.point, 1);
    EXPECT_EQ(channel().volumeEnvelope.level, 64);
}

TEST_F(EnvelopePosition, ReadsNoMoreThanTheTwelveStoredPoints) {
    // 200 points are claimed, but only the 12 stored ones (times 0 to 110, values 0 to 11) count.
    // LFF is beyond all of them, so the envelope ends at the twelfth point's 11, and the panning
    // point's 99 must not appear.
    instrument.volumePointCount = 200;
    for (int i = 0; i < 12; ++i)
        instrument.volumeEnvelope[i] = {static_cast<uint16_t>(10 * i), static_cast<uint16_t>(i)};
    instrument.panningEnvelope[0] = {1000, 99};
    RowTick(channel(), Fx(envelopePos, 0xFF));
    EXPECT_EQ(channel().runs.volumeEnvelope.done, 1);
    EXPECT_EQ(channel().volumeEnvelope.level, 11);
}

// --- Song position ----------------------------------------------------------

TEST_F(Effects, JumpsAndBreaksInOneRowCombineInChannelOrder) {
    struct Case {
        const char* name;
        std::vector<NoteCell> cells;  // channels 0.. in order
        int32_t order;
        uint16_t songLength;
        int32_t nextOrder, nextRow;
    };
    const NoteCell none = Fx(0, 0);
    // B sets the order and row 0; Dxy reads its row as decimal (0x10 is 10, 0x1F is 1 * 10 + 15 =
    // 25) and takes the next order, wrapping from the last order to 0. B to the song length wraps
    // to 0. E62 sends the row to the loop start 3. Within a row the later channel decides each
    // part it sets.
    const Case cases[] = {
        {"B alone", {Fx(positionJump, 5)}, 2, 10, 5, 0},
        {"D alone", {Fx(patternBreak, 0x10)}, 2, 10, 3, 10},
        {"B then D", {none, Fx(positionJump, 5), none, Fx(patternBreak, 0x10)}, 2, 10, 5, 10},
        {"D then B", {Fx(patternBreak, 0x10), Fx(positionJump, 5)}, 2, 10, 5, 0},
        {"several B", {Fx(positionJump, 3), Fx(positionJump, 5)}, 2, 10, 5, 0},
        {"several D", {Fx(patternBreak, 0x10), Fx(patternBreak, 0x20)}, 2, 10, 3, 20},
        {"D in the last order", {Fx(patternBreak, 0x32)}, 9, 10, 0, 32},
        {"D1F", {Fx(patternBreak, 0x1F)}, 0, 10, 1, 25},
        {"B past the end", {Fx(positionJump, 10)}, 2, 10, 0, 0},
        {"B to the last order", {Fx(positionJump, 9)}, 2, 10, 9, 0},
        {"loop jump alone", {Fx(extended, 0x62)}, 2, 10, -1, 3},
        {"B then loop jump", {Fx(positionJump, 5), Fx(extended, 0x62)}, 2, 10, 5, 3},
        {"loop jump then D", {Fx(extended, 0x62), Fx(patternBreak, 0x07)}, 2, 10, 3, 7},
        {"D then loop jump", {Fx(patternBreak, 0x07), Fx(extended, 0x62)}, 2, 10, 3, 3},
        {"loop jump then B", {Fx(extended, 0x62), Fx(positionJump, 4)}, 2, 10, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Every channel's loop starts at row 3, as if an E60 had run there.
        for (Channel& ch : channels) ch.loop.startRow = 3;
        play.order = c.order;
        play.row = 8;
        song.songLength = c.songLength;
        ProcessRowEffects(c.cells);
        EXPECT_EQ(play.nextOrder, c.nextOrder);
        EXPECT_EQ(play.nextRow, c.nextRow);
        // The effects only fill nextOrder and nextRow; order and row move when the sequencer
        // applies them.
        EXPECT_EQ(play.order, c.order);
        EXPECT_EQ(play.row, 8);
    }
}

TEST_F(Effects, PositionJumpFlagLastsOneRow) {
    play.order = 2;
    ProcessRowEffects({Fx(positionJump, 5)});
    ProcessRowEffects({Fx(patternBreak, 0x04)});
    // The break takes order 2 + 1 = 3 from the current order, since the jump of the row before no
    // longer counts.
    EXPECT_EQ(play.nextOrder, 3);
    EXPECT_EQ(play.nextRow, 4);
}

// Follows the rows as AdvanceTick would, through nextRow, until row 9.
TEST_F(Effects, PatternLoopPlaysTheLoopedRowsYPlusOneTimes) {
    std::vector<int32_t> rows;
    play.row = 2;
    while (play.row != 10 && rows.size() < 40) {
        rows.push_back(play.row);
        // E60 on row 4 marks the loop start and E62 on row 8 jumps back twice, so rows 4 to 8 play
        // three times.
        NoteCell cell = play.row == 4 ? Fx(extended, 0x60) : play.row == 8 ? Fx(extended, 0x62) : Fx(0, 0);
        ProcessRowEffects({cell});
        play.row = play.nextRow >= 0 ? play.nextRow : play.row + 1;
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 4, 5, 6, 7, 8, 4, 5, 6, 7, 8, 9}));
    // The third E62 lets the song go on and leaves the count at 0.
    EXPECT_EQ(channel().loop.count, 0);

    // The counter is free again: the same loop plays three times once more.
    rows.clear();
    play.row = 4;
    while (play.row != 9 && rows.size() < 40) {
        rows.push_back(play.row);
        NoteCell cell = play.row == 8 ? Fx(extended, 0x62) : Fx(0, 0);
        ProcessRowEffects({cell});
        play.row = play.nextRow >= 0 ? play.nextRow : play.row + 1;
    }
    // Three passes of rows 4 to 8, 3 * 5 = 15 rows, show the loop runs in full again.
    EXPECT_EQ(rows.size(), 15u);
}

TEST_F(Effects, PatternDelayIsYRowsOfTicksAndTheHighestChannelDecides) {
    struct Case {
        std::vector<NoteCell> cells;
        int32_t patternDelay;
    };
    // EEx delays by x rows of speed ticks: EE2 at speed 4 is 8. The last channel with EEx decides,
    // even when x is 0: EE2 then EE0 gives 0, and EE1 on channel 2 overrides channel 0's EE2 with
    // 4.
    const Case cases[] = {
        {{Fx(extended, 0xE2)}, 8},
        {{Fx(extended, 0xE2), Fx(extended, 0xE0)}, 0},
        {{Fx(extended, 0xE0), Fx(extended, 0xE2)}, 8},
        {{Fx(extended, 0xE2), Fx(0, 0), Fx(extended, 0xE1)}, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        play.speed = 4;
        ProcessRowEffects(c.cells);
        EXPECT_EQ(play.patternDelay, c.patternDelay) << c.cells.size() << " channels";
    }
}

// --- Effects without an action ----------------------------------------------

struct Snapshot {
    // Raw bytes of a channel, the song, a voice and a sample; equality compares the whole snapshot
    // bytewise, so any change in any of them fails the test.
    unsigned char channelBytes[sizeof(Channel)];
    unsigned char songBytes[sizeof(Song)];
    unsigned char voiceBytes[sizeof(Voice)];
    unsigned char sampleBytes[sizeof(Sample)];
    Snapshot(const Channel& c, const Song& s, const Voice& v, const Sample& sample) {
        std::memcpy(channelBytes, &c, sizeof c);
        std::memcpy(songBytes, &s, sizeof s);
        std::memcpy(voiceBytes, &v, sizeof v);
        std::memcpy(sampleBytes, &sample, sizeof sample);
    }
    bool operator==(const Snapshot& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

TEST_F(Effects, EffectsWithoutAnActionChangeNothing) {
    struct Case {
        uint8_t effect, param;
        bool onRow, onTicks;
    };
    std::vector<Case> cases;
    // Effect numbers for which the row tick and later ticks must change nothing, each with
    // parameters 00, 11 and FF.
    for (uint8_t effect :
         {0x12, 0x13, 0x14, 0x16, 0x17, 0x18, 0x1A, 0x1C, 0x1E, 0x1F, 0x20, 0x22, 0x23, 0x24, 0x40, 0x80, 0xFF})
        for (uint8_t param : {0x00, 0x11, 0xFF}) cases.push_back({effect, param, true, true});
    // The arpeggio is checked on the row tick only, since its later ticks set the period offset.
    for (uint8_t param : {0x00, 0x37, 0xFF}) cases.push_back({arpeggio, param, true, false});
    // No tick action for these.
    for (uint8_t effect : {setPanning, sampleOffset, positionJump, setVolume, patternBreak, speedTempo, globalVolume,
                           envelopePos, extraFine})
        cases.push_back({effect, 0x12, false, true});
    // Extended effects without a row action, and those without a tick action.
    for (uint8_t y : {0x0, 0x1, 0xF}) {
        for (uint8_t x : {0x0, 0x5, 0xC, 0xF})
            cases.push_back({extended, static_cast<uint8_t>(x << 4 | y), true, false});
        if (y != 0) cases.push_back({extended, static_cast<uint8_t>(0x90 | y), true, false});
        for (uint8_t x : {0x0, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0xA, 0xB, 0xE, 0xF})
            cases.push_back({extended, static_cast<uint8_t>(x << 4 | y), false, true});
    }
    // A volume envelope that is on, so an effect that wrongly moved the envelope would change the
    // snapshot.
    instrument.volumeEnvelopeFlags = xm::envelopeOn;
    instrument.volumePointCount = 2;
    instrument.volumeEnvelope[1] = {10, 64};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "effect " << int(c.effect) << " param " << int(c.param));
        // Set before each snapshot so that any flag an effect raises shows up as a difference.
        channel().updateFlags = kUpdatePeriod | kUpdateVolume;
        if (c.onRow) {
            play.tick = 0;
            Snapshot before(channel(), song, *channel().voice, sample());
            EffectRow(ContextOf(play, channel(), Fx(c.effect, c.param), sample(), instrument));
            EXPECT_TRUE(Snapshot(channel(), song, *channel().voice, sample()) == before) << "row tick";
        }
        if (c.onTicks) {
            play.tick = 2;
            Snapshot before(channel(), song, *channel().voice, sample());
            EffectTick(ContextOf(play, channel(), Fx(c.effect, c.param), sample(), instrument));
            EXPECT_TRUE(Snapshot(channel(), song, *channel().voice, sample()) == before) << "tick 2";
        }
    }
}

// K00 is the sequencer's (a key-off in the note column); Kxx releases the key
// on tick xx, never when the row is shorter.
TEST_F(Effects, KeyOffEffectReleasesOnItsTick) {
    struct Case {
        uint8_t param;
        std::vector<int32_t> keyOff, volume;
    };
    // K03 sets the key-off on tick 3 and, with this instrument, the volume drops to 0 there; K06
    // names a tick that a speed-6 row, ticks 0 to 5, never reaches.
    const Case cases[] = {
        {0x00, {0, 0, 0, 0, 0, 0}, {40, 40, 40, 40, 40, 40}},
        {0x03, {0, 0, 0, 1, 1, 1}, {40, 40, 40, 0, 0, 0}},
        {0x06, {0, 0, 0, 0, 0, 0}, {40, 40, 40, 40, 40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.param));
        SetUp();
        std::vector<int32_t> keyOff, volume;
        PlayRow(Fx(keyOffEffect, c.param), [&](int) {
            keyOff.push_back(channel().runs.keyOff);
            volume.push_back(channel().volume);
        });
        EXPECT_EQ(keyOff, c.keyOff);
        EXPECT_EQ(volume, c.volume);
    }
}

}  // namespace
