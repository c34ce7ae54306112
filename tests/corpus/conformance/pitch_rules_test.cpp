// Small modules that each pin one pitch behaviour of FastTracker 2 (vibrato,
// finetune, arpeggio, tone portamento, glissando, auto-vibrato), played by
// our player and by libopenmpt, which follows FastTracker 2 in nearly all of
// them; where it is known not to, libxmp, which does, stands in for it.
// One looped sine plays on one channel; the pitch of every tick of both
// renderings must agree. On the ticks a case lists as held, FastTracker 2
// keeps the pitch of an earlier tick where libopenmpt does not; there the
// reference's pitch of that earlier tick is expected.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "openmpt_render.h"
#include "pitch_track.h"
#include "player_render.h"
#include "xm_writer.h"
#include "xmp_render.h"

using namespace reference;

namespace {

constexpr uint16_t kBpm = 125;
constexpr uint32_t kTickFrames = kSampleRate * 5 / 2 / kBpm;  // 960
// Within this the two players play the same pitch; the zero crossings
// measure it to a small fraction of a cent.
constexpr double kToleranceCents = 3;

// Cell notes.
constexpr uint8_t C4 = 49, E4 = 53, C5 = 61, A7 = 94;
// Effects and volume-column commands.
constexpr uint8_t kArpeggio = 0x0, kPortaUp = 0x1, kPortaDown = 0x2, kTonePorta = 0x3, kVibrato = 0x4, kExtended = 0xE;
constexpr uint8_t kVolVibratoSpeed = 0xA0, kVolVibrato = 0xB0, kVolTonePorta = 0xF0;

enum class Frequencies { linear, amiga };

// The player whose rendering stands for FastTracker 2's in a case.
enum class Reference { libopenmpt, libxmp };

struct AutoVibrato {
    uint8_t type = 0, sweep = 0, depth = 0, rate = 0;
};

struct RowCell {
    int row;
    xmw::Cell cell;
};

// Ticks first..last (counted from the start, all rows at speed 6 unless the
// case says otherwise) sound at the reference's pitch of tick `pitchOf`, or
// with `follows` set, each at the pitch of the tick as far after `pitchOf`
// as it lies after `first`.
struct HeldTicks {
    int first, last, pitchOf;
    bool follows = false;
};

constexpr int At(int row, int tick, int speed = 6) { return row * speed + tick; }

struct PitchCase {
    const char* name;
    // Set once the player follows the rule; until then the case is disabled.
    bool followed;
    std::vector<RowCell> cells;  // channel 0; the pattern is as long as the last row
    uint16_t speed = 6;
    Frequencies frequencies = Frequencies::linear;
    AutoVibrato autoVibrato = {};
    std::vector<RowCell> silentChannel = {};  // channel 1, for effects that act on the song
    Reference reference = Reference::libopenmpt;
    int8_t finetune = 0;  // the sample's
    std::vector<HeldTicks> held = {};
    // Ticks first..last (inclusive) that are not compared: the reference
    // plays them too unreliably to hold the player to.
    std::vector<std::pair<int, int>> unchecked = {};
};

void PrintTo(const PitchCase& c, std::ostream* out) { *out << c.name; }

// One cycle of a sine in 16 frames: C-4 sounds at about 523 Hz, so every
// tick holds enough cycles to measure.
xmw::SampleDef SineSample(int8_t finetune = 0) {
    std::vector<int8_t> frames;
    for (int i = 0; i < 16; ++i) frames.push_back(int8_t(std::lround(120 * std::sin(2 * M_PI * i / 16))));
    xmw::SampleDef sample;
    sample.data = xmw::Delta8(frames);
    sample.loopLengthBytes = 16;
    sample.type = 1;
    sample.finetune = finetune;
    return sample;
}

int PatternRows(const PitchCase& c) {
    int rows = 1;
    for (const RowCell& rc : c.cells) rows = std::max(rows, rc.row + 1);
    for (const RowCell& rc : c.silentChannel) rows = std::max(rows, rc.row + 1);
    return rows;
}

std::vector<uint8_t> FixtureModule(const PitchCase& c) {
    xmw::ModuleDef module;
    module.tracker = "FastTracker v2.00";
    module.channels = 2;
    module.speed = c.speed;
    module.bpm = kBpm;
    module.flags = c.frequencies == Frequencies::linear ? 1 : 0;
    xmw::PatternDef pattern;
    pattern.rows = uint16_t(PatternRows(c));
    for (const RowCell& rc : c.cells) pattern.at(rc.row, 0, 2) = rc.cell;
    for (const RowCell& rc : c.silentChannel) pattern.at(rc.row, 1, 2) = rc.cell;
    module.patterns.push_back(pattern);
    xmw::InstrumentDef instrument;
    instrument.samples.push_back(SineSample(c.finetune));
    instrument.vibratoType = c.autoVibrato.type;
    instrument.vibratoSweep = c.autoVibrato.sweep;
    instrument.vibratoDepth = c.autoVibrato.depth;
    instrument.vibratoRate = c.autoVibrato.rate;
    module.instruments.push_back(instrument);
    return xmw::WriteXm(module);
}

double Cents(double frequency, double reference) { return 1200 * std::log2(frequency / reference); }

std::string Describe(const std::optional<double>& frequency) {
    if (!frequency) return "silent";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f Hz", *frequency);
    return text;
}

const char* ReferenceName(Reference reference) { return reference == Reference::libxmp ? "libxmp" : "libopenmpt"; }

Rendering RenderWithReference(Reference reference, const std::vector<uint8_t>& module, const RenderSpan& span) {
    return reference == Reference::libxmp ? RenderWithXmp(module, span) : RenderWithOpenmpt(module, span);
}

// Both pitch tracks tick by tick, for the failure message.
std::string TrackTable(const std::vector<std::optional<double>>& ours, const std::vector<std::optional<double>>& theirs,
                       Reference reference, uint16_t speed) {
    std::string table;
    for (size_t tick = 0; tick < std::min(ours.size(), theirs.size()); ++tick)
        table += "  row " + std::to_string(tick / speed) + " tick " + std::to_string(tick % speed) + ": ours " +
                 Describe(ours[tick]) + ", " + ReferenceName(reference) + " " + Describe(theirs[tick]) + "\n";
    return table;
}

class PitchRule : public testing::TestWithParam<PitchCase> {};

TEST_P(PitchRule, PlaysTheSamePitchAsItsReference) {
    const PitchCase& c = GetParam();
    const std::vector<uint8_t> module = FixtureModule(c);
    uint64_t ticks = uint64_t(PatternRows(c)) * c.speed;
    for (const RowCell& rc : c.silentChannel)
        if (rc.cell.effect == kExtended && (rc.cell.param >> 4) == 0xE)
            ticks += uint64_t(rc.cell.param & 0xF) * c.speed;
    const uint64_t frames = ticks * kTickFrames;
    const RenderSpan span = {frames, false, frames};
    const Rendering ours = RenderWithPlayer(module, span);
    const Rendering theirs = RenderWithReference(c.reference, module, span);
    ASSERT_TRUE(ours.loaded && theirs.loaded);
    const std::vector<std::optional<double>> ourTrack = PitchTrack(ours.mid, kTickFrames);
    std::vector<std::optional<double>> theirTrack = PitchTrack(theirs.mid, kTickFrames);
    ASSERT_EQ(ourTrack.size(), theirTrack.size());
    const std::vector<std::optional<double>> referenceTrack = theirTrack;
    for (const HeldTicks& h : c.held)
        for (int tick = h.first; tick <= h.last; ++tick)
            theirTrack.at(size_t(tick)) = referenceTrack.at(size_t(h.pitchOf + (h.follows ? tick - h.first : 0)));
    for (const auto& [first, last] : c.unchecked)
        for (int tick = first; tick <= last; ++tick) theirTrack.at(size_t(tick)).reset();

    int audibleTicks = 0;
    std::vector<std::string> differences;
    for (size_t tick = 0; tick < ourTrack.size(); ++tick) {
        if (!theirTrack[tick]) continue;
        ++audibleTicks;
        if (!ourTrack[tick] || std::abs(Cents(*ourTrack[tick], *theirTrack[tick])) > kToleranceCents)
            differences.push_back(std::to_string(tick));
    }
    EXPECT_GT(audibleTicks, 0) << ReferenceName(c.reference) << " plays nothing";
    EXPECT_TRUE(differences.empty()) << "pitches differ on " << differences.size() << " ticks"
                                     << (c.held.empty() ? "" : " (the reference's column holds the held ticks)") << "\n"
                                     << TrackTable(ourTrack, theirTrack, c.reference, c.speed);
}

xmw::Cell Note(uint8_t note, uint8_t effect = 0, uint8_t param = 0, uint8_t volume = 0) {
    return {note, 1, volume, effect, param};
}
xmw::Cell Fx(uint8_t effect, uint8_t param, uint8_t volume = 0) { return {0, 0, volume, effect, param}; }
xmw::Cell Vol(uint8_t volume) { return {0, 0, volume, 0, 0}; }

// A case whose listed ticks expect the reference's pitch of other ticks.
// FastTracker 2 does not step a vibrato on the row tick, nor set the pitch
// afresh there: the row tick keeps the offset of the tick before it, where
// libopenmpt plays the vibrato's next position on the row tick
// (RowTickHeld).
PitchCase WithHeldTicks(PitchCase c, std::vector<HeldTicks> held) {
    c.held = std::move(held);
    return c;
}
// A note sliding down by `speed` on each of `rows` rows.
std::vector<RowCell> SlideDownRows(uint8_t note, uint8_t speed, int rows) {
    std::vector<RowCell> cells = {{0, Note(note, kPortaDown, speed)}};
    for (int row = 1; row < rows; ++row) cells.push_back({row, Fx(kPortaDown, speed)});
    return cells;
}

HeldTicks RowTickHeld(int row) { return {At(row, 0), At(row, 0), At(row - 1, 5)}; }

const PitchCase kCases[] = {
    // What both players already agreed on: plain slides in both frequency modes.
    {"PortamentosUpAndDown", true, {{0, Note(C4, kPortaUp, 0x08)}, {1, Fx(kPortaDown, 0x04)}, {2, Fx(kPortaUp, 0x08)}}},
    {"PortamentosUpAndDownInAmigaMode",
     true,
     {{0, Note(C4, kPortaUp, 0x08)}, {1, Fx(kPortaDown, 0x04)}, {2, Fx(kPortaUp, 0x08)}},
     6,
     Frequencies::amiga},
    {"TonePortamentoReachesANewNote", true, {{0, Note(C4)}, {1, {C5, 0, 0, kTonePorta, 0x10}}, {2, Fx(kTonePorta, 0)}}},
    // Vibrato: depth, direction and waveforms.
    WithHeldTicks({"VibratoSwingsTwoSemitonesDownFirst",
                   true,
                   {{0, Note(C5, kVibrato, 0x4F)}, {1, Fx(kVibrato, 0)}, {2, Fx(kVibrato, 0)}, {3, Fx(kVibrato, 0)}}},
                  {RowTickHeld(1), RowTickHeld(2), RowTickHeld(3)}),
    // The first vibrato row's row tick keeps the plain pitch of the note.
    WithHeldTicks(
        {"SquareVibratoHasTheSameScaleAndSign",
         true,
         {{0, Note(C5, kExtended, 0x42)}, {1, Fx(kVibrato, 0x8F)}, {2, Fx(kVibrato, 0)}, {3, Fx(kVibrato, 0)}}},
        {RowTickHeld(1), RowTickHeld(2), RowTickHeld(3)}),
    WithHeldTicks(
        {"RampVibratoRisesInItsFirstHalf",
         true,
         {{0, Note(C5, kExtended, 0x41)}, {1, Fx(kVibrato, 0x8F)}, {2, Fx(kVibrato, 0)}, {3, Fx(kVibrato, 0)}}},
        {RowTickHeld(1), RowTickHeld(2), RowTickHeld(3)}),
    // Vibrato hold: on the row tick the offset of the tick before stays, for
    // 4xy, 6xy and the volume column alike. After an effect-column vibrato
    // the first row without 4xy/6xy plays the plain pitch; a volume-column
    // vibrato's offset stays on the rows after it until a note starts. A
    // slide beside it moves the period under it.
    WithHeldTicks(
        {"VibratoHoldsItsOffsetOnTheRowTick",
         true,
         {{0, Note(C5, kVibrato, 0x8C)}, {1, Fx(kVibrato, 0)}, {2, Fx(kVibrato, 0x4F)}, {3, Fx(kVibrato, 0)}}},
        {RowTickHeld(1), RowTickHeld(2), RowTickHeld(3)}),
    WithHeldTicks({"VibratoWithVolumeSlideHoldsItsOffsetOnTheRowTick",
                   true,
                   {{0, Note(C5, kVibrato, 0x8C)}, {1, Fx(0x6, 0)}, {2, Fx(0x6, 0x01)}, {3, Fx(0, 0)}}},
                  {RowTickHeld(1), RowTickHeld(2)}),
    WithHeldTicks({"VolumeColumnVibratoHoldsItsOffsetOnTheRowTick",
                   true,
                   {{0, Note(C5, 0, 0, kVolVibratoSpeed | 8)},
                    {1, Vol(kVolVibrato | 0xC)},
                    {2, Vol(kVolVibrato | 0)},
                    {3, Vol(kVolVibrato | 0x6)},
                    {4, Note(C5)}}},
                  {RowTickHeld(2), RowTickHeld(3)}),
    WithHeldTicks({"EffectColumnVibratoEndsWithTheFirstRowWithoutIt",
                   true,
                   {{0, Note(C5, kVibrato, 0x6C)},
                    {1, Fx(kVibrato, 0)},
                    {2, Vol(kVolVibratoSpeed | 4)},
                    {3, Fx(0, 0)},
                    {4, Fx(kPortaUp, 0x01)}}},
                  {RowTickHeld(1)}),
    WithHeldTicks({"VibratoEndsWithARowWithoutVibrato",
                   true,
                   {{0, Note(C5, kVibrato, 0x6C)}, {1, Fx(kVibrato, 0)}, {2, Fx(0, 0)}, {3, Fx(0, 0)}}},
                  {RowTickHeld(1)}),
    // libopenmpt ends the volume-column vibrato with its row.
    WithHeldTicks({"VolumeColumnVibratoOffsetStaysOnLaterRows",
                   true,
                   {{0, Note(C5, 0, 0, kVolVibratoSpeed | 6)},
                    {1, Vol(kVolVibrato | 0xF)},
                    {2, Vol(0)},
                    {3, Fx(0, 0, 0x40)},
                    {4, Note(C5)}}},
                  {{At(2, 0), At(3, 5), At(1, 5)}}),
    WithHeldTicks({"VolumeColumnVibratoBesideAPortamento",
                   true,
                   {{0, Note(C5, 0, 0, kVolVibratoSpeed | 6)},
                    {1, Fx(kPortaUp, 0x02, kVolVibrato | 0xF)},
                    {2, Fx(kPortaUp, 0x02, kVolVibrato | 0xF)},
                    {3, Vol(0)}}},
                  {RowTickHeld(2), {At(3, 0), At(3, 5), At(2, 5)}}),
    // 4xy on the row tick and beside the volume column's vibrato speed.
    WithHeldTicks({"VibratoTakesItsParameterAgainOnEveryTick",
                   true,
                   {{0, Note(C5, kVibrato, 0x4C)},
                    {1, Fx(kVibrato, 0x00, kVolVibratoSpeed | 8)},
                    {2, Fx(kVibrato, 0x4C, kVolVibratoSpeed | 2)}}},
                  {RowTickHeld(1), RowTickHeld(2)}),
    // A row with only a vibrato speed runs no vibrato: the offset stays.
    WithHeldTicks({"VolumeColumnVibratoKeepsZeroSettings",
                   true,
                   {{0, Note(C5, 0, 0, kVolVibratoSpeed | 5)},
                    {1, Vol(kVolVibrato | 8)},
                    {2, Vol(kVolVibratoSpeed | 0)},
                    {3, Vol(kVolVibrato | 0)},
                    {4, Vol(kVolVibrato | 0)}}},
                  {{At(2, 0), At(3, 0), At(1, 5)}, RowTickHeld(4)}),
    // E5x: x * 16 - 128 for the note beside it only.
    {"FinetuneCommandTunesOnlyTheNoteBesideIt",
     true,
     {{0, Note(C5, kExtended, 0x50)},
      {1, Note(C5)},
      {2, Note(C5, kExtended, 0x58)},
      {3, Note(C5, kExtended, 0x5F)},
      {4, Fx(kExtended, 0x50)},
      {5, Note(C5)}}},
    {"FinetuneCommandTunesOnlyTheNoteBesideItInAmigaMode",
     true,
     {{0, Note(C5, kExtended, 0x50)},
      {1, Note(C5)},
      {2, Note(C5, kExtended, 0x58)},
      {3, Note(C5, kExtended, 0x5C)},
      {4, Fx(kExtended, 0x54)},
      {5, Note(C5)}},
     6,
     Frequencies::amiga},
    // A note beside a tone portamento starts nothing, so an E5x beside it
    // does nothing: the slide aims at the note with the finetune already
    // sounding. libopenmpt takes the E5x as an effect of its own that moves
    // the period to the tuned note at once; libxmp plays this row as
    // FastTracker 2 does (it keeps the E5x's finetune for later targets,
    // which FastTracker 2 does not: the unit test
    // TonePortamentoTargetTakesTheSoundingFinetune pins that).
    {"FinetuneCommandBesideATonePortamentoNoteDoesNothing",
     true,
     {{0, Note(C4)}, {1, {C5, 0, kVolTonePorta | 0x2, kExtended, 0x50}}, {2, Fx(kTonePorta, 0)}},
     6,
     Frequencies::linear,
     {},
     {},
     Reference::libxmp},
    // The target takes the finetune of the note sounding, here an E50's.
    {"TonePortamentoTargetTakesTheFinetuneOfTheSoundingNote",
     true,
     {{0, Note(C4, kExtended, 0x50)}, {1, {C5, 0, kVolTonePorta | 0x2}}, {2, Fx(kTonePorta, 0)}}},
    // A sample's finetune counts in whole sixteenths of a semitone, rounded
    // down: -33 tunes five sixteenths down.
    {"FinetuneStepsInSixteenths",
     true,
     {{0, Note(C5)}, {1, Fx(kArpeggio, 0x37)}},
     6,
     Frequencies::linear,
     {},
     {},
     Reference::libopenmpt,
     -33},
    {"FinetuneStepsInSixteenthsAtItsTop",
     true,
     {{0, Note(C4)}, {1, {C5, 0, 0, kTonePorta, 0x08}}, {2, Fx(kTonePorta, 0)}},
     6,
     Frequencies::linear,
     {},
     {},
     Reference::libopenmpt,
     127},
    // Arpeggio.
    {"ArpeggioCountsDownFromTheSpeed", true, {{0, Note(C5, kArpeggio, 0x37)}, {1, Fx(kArpeggio, 0x37)}}},
    {"ArpeggioEndsWithItsRow",
     true,
     {{0, Note(C5, kArpeggio, 0x37)}, {1, Vol(0)}, {2, Fx(kArpeggio, 0x37)}, {3, Fx(kPortaUp, 0x01)}},
     5},
    {"ArpeggioStartsOverInEachRepeatOfADelayedRow",
     true,
     {{0, Note(C5, kArpeggio, 0x37)}, {1, Fx(kArpeggio, 0x37)}},
     4,
     Frequencies::linear,
     {},
     {{0, Fx(kExtended, 0xE2)}}},
    {"ArpeggioPastTheTableEnd", true, {{0, Note(C4, kArpeggio, 0x47)}}, 20},
    {"ArpeggioAfterASlideStaysOnSemitones",
     true,
     {{0, Note(C5)}, {1, Fx(kPortaUp, 0x03)}, {2, Fx(kArpeggio, 0x47)}, {3, Fx(kArpeggio, 0x47)}}},
    {"ArpeggioStopsAtTheTopNote", true, {{0, Note(A7, kArpeggio, 0xC3)}, {1, Fx(kArpeggio, 0x12)}}},
    // The top note takes its period without the sample's finetune, so with
    // a finetune the notes below it are tuned and it is not.
    {"ArpeggioAtTheTopNoteDropsTheFinetune",
     true,
     {{0, Note(A7, kArpeggio, 0xC3)}, {1, Fx(kArpeggio, 0x12)}, {2, Fx(kArpeggio, 0x3B)}},
     6,
     Frequencies::linear,
     {},
     {},
     Reference::libopenmpt,
     72},
    // The linear period is 16 bits: a slide down past period 9983 comes back
    // as bursts of high pitches, octaves taken from the wrapped distance below
    // it, and past 65535 it wraps to the top again: 128 slides of 512 later
    // (32 rows at speed 5) it plays the first rows over. libopenmpt plays the
    // first bursts so but is silent for most later ones, with a stray tick of
    // sound among them that the pitch tracker may or may not hear (rows 3 to
    // 31 are not compared; unit tests pin the bursts there), and falls silent
    // for good past 65535; the rows after the wrap expect its pitch of the
    // first rows.
    [] {
        PitchCase c = WithHeldTicks({"PortamentoDownPastTheTopWraps", true, SlideDownRows(A7, 0x80, 36), 5},
                                    {{At(32, 0, 5), At(35, 4, 5), At(0, 0, 5), true}});
        c.unchecked = {{At(3, 0, 5), At(31, 4, 5)}};
        return c;
    }(),
    // Tone portamento.
    {"TonePortamentoKeepsItsTargetAcrossPlainNotes",
     true,
     {{0, Note(C4)}, {1, {C5, 0, 0, kTonePorta, 0x08}}, {2, Note(E4)}, {3, Fx(kTonePorta, 0)}, {4, Fx(kTonePorta, 0)}}},
    {"TonePortamentoWithoutATargetDoesNothing",
     true,
     {{0, Note(C4)}, {1, Fx(kPortaUp, 0x08)}, {2, Fx(kTonePorta, 0x10)}}},
    // Once a slide has reached its target from below (rising in pitch), a
    // later one snaps back to the target from a lower pitch at once; in the
    // other cases it moves toward the target step by step.
    {"TonePortamentoSnapsBackAfterReachingItsTargetFromBelow",
     true,
     {{0, Note(C4)}, {1, {C5, 0, 0, kTonePorta, 0x40}}, {2, Fx(kPortaDown, 0x10)}, {3, Fx(kTonePorta, 0x01)}}},
    {"TonePortamentoFallsBackAfterReachingItsTargetFromBelow",
     true,
     {{0, Note(C4)}, {1, {C5, 0, 0, kTonePorta, 0x40}}, {2, Fx(kPortaUp, 0x10)}, {3, Fx(kTonePorta, 0x01)}}},
    {"TonePortamentoClimbsBackAfterReachingItsTargetFromAbove",
     true,
     {{0, Note(C5)}, {1, {C4, 0, 0, kTonePorta, 0x40}}, {2, Fx(kPortaDown, 0x10)}, {3, Fx(kTonePorta, 0x01)}}},
    {"TonePortamentoFallsBackAfterReachingItsTargetFromAbove",
     true,
     {{0, Note(C5)}, {1, {C4, 0, 0, kTonePorta, 0x40}}, {2, Fx(kPortaUp, 0x10)}, {3, Fx(kTonePorta, 0x01)}}},
    {"TonePortamentoClimbsBackAfterASlidePastItsTarget",
     true,
     {{0, Note(C5)}, {1, {C4, 0, 0, kTonePorta, 0x02}}, {2, Fx(kPortaDown, 0x40)}, {3, Fx(kTonePorta, 0x01)}}},
    {"TonePortamentoFallsBackAfterASlidePastItsTarget",
     true,
     {{0, Note(C4)}, {1, {C5, 0, 0, kTonePorta, 0x02}}, {2, Fx(kPortaUp, 0x40)}, {3, Fx(kTonePorta, 0x01)}}},
    {"ANoteBesideTonePortamentoSetsItsDirectionAfresh",
     true,
     {{0, Note(C4)}, {1, {C5, 0, 0, kTonePorta, 0x40}}, {2, Fx(kPortaDown, 0x10)}, {3, {C5, 0, 0, kTonePorta, 0x01}}}},
    {"VolumeColumnTonePortamentoSpeedStandsOver3xx",
     true,
     {{0, Note(C4)}, {1, {C5, 0, kVolTonePorta | 2, kTonePorta, 0x40}}, {2, Fx(kTonePorta, 0)}}},
    {"GlissandoMovesInSemitones",
     true,
     {{0, Note(C4, kExtended, 0x31)},
      {1, {C5, 0, 0, kTonePorta, 0x04}},
      {2, Fx(kTonePorta, 0)},
      {3, Fx(kTonePorta, 0)}}},
    {"GlissandoMovesInSemitonesInAmigaMode",
     true,
     {{0, Note(C4, kExtended, 0x31)},
      {1, {C5, 0, 0, kTonePorta, 0x02}},
      {2, Fx(kTonePorta, 0)},
      {3, Fx(kTonePorta, 0)}},
     6,
     Frequencies::amiga},
    // Auto-vibrato.
    {"AutoVibratoAdvancesBeforeItIsRead", true, {{0, Note(C5)}, {2, Note(C5)}}, 6, Frequencies::linear, {0, 0, 15, 12}},
    {"AutoVibratoInAmigaMode", true, {{0, Note(C5)}, {2, Note(C5)}}, 6, Frequencies::amiga, {0, 0, 15, 12}},
    {"SquareAutoVibratoInAmigaMode", true, {{0, Note(C5)}}, 6, Frequencies::amiga, {1, 0, 12, 20}},
    {"AutoVibratoSweep", true, {{0, Note(C5)}, {3, Note(C5)}}, 6, Frequencies::linear, {0, 10, 15, 16}},
};

// The mean frequency of a rendered sine over all its cycles.
double MeanFrequency(const std::vector<int16_t>& mid) {
    std::vector<double> crossings;
    for (size_t i = 1; i < mid.size(); ++i)
        if (mid[i - 1] < 0 && mid[i] >= 0)
            crossings.push_back(double(i - 1) + double(-mid[i - 1]) / (mid[i] - mid[i - 1]));
    if (crossings.size() < 2) return 0;
    return double(crossings.size() - 1) * kSampleRate / (crossings.back() - crossings.front());
}

// Two voices of one note a fraction of a hertz apart beat audibly within
// seconds, so the frequency of a held note keeps its fraction: C-3 plays the
// sine sample at 4181.5 frames a second, not 4181 or 4182.
TEST(HeldNote, KeepsTheFractionOfItsFrequency) {
    constexpr uint8_t C3 = 37;
    PitchCase held = {"HeldNote", true, {{0, Note(C3)}, {63, Vol(0)}}, 15};
    const std::vector<uint8_t> module = FixtureModule(held);
    const uint64_t frames = 64ull * held.speed * kTickFrames;
    const RenderSpan span = {frames, false, frames};
    const Rendering ours = RenderWithPlayer(module, span);
    const Rendering theirs = RenderWithOpenmpt(module, span);
    ASSERT_TRUE(ours.loaded && theirs.loaded);
    EXPECT_NEAR(MeanFrequency(ours.mid), MeanFrequency(theirs.mid), 0.002);
    EXPECT_NEAR(MeanFrequency(theirs.mid), 4181.5 / 16, 0.002);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PitchRule, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PitchCase>& info) {
                             return std::string(info.param.followed ? "" : "DISABLED_") + info.param.name;
                         });

}  // namespace
