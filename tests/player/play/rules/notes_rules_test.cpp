// Key-off, instrument numbers without notes and note delays, each in a small
// module rendered by our player and by libopenmpt.
#include "rule_fixtures.h"

using namespace rules;

namespace {

// A square wave that fades out over 64 ticks once released.
xmw::InstrumentDef Fading() { return WithFadeout(Instrument(Square()), 0x200); }

// Held at 48 while the key is down, then falling to 8 over 16 ticks, and
// fading over 64 ticks.
xmw::InstrumentDef Sustained() {
    return WithFadeout(WithVolumeEnvelope(Instrument(Square()), Envelope({{0, 64}, {8, 48}, {24, 8}}, 1)), 0x200);
}

// Falling from 64 to 0 over 60 ticks with no sustain.
xmw::InstrumentDef Decaying() { return WithVolumeEnvelope(Instrument(Square()), Envelope({{0, 64}, {60, 0}})); }

class KeyOff : public testing::TestWithParam<RuleCase> {};
TEST_P(KeyOff, PlaysAsLibopenmpt) { ExpectPlaysAsOpenmpt(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Rules, KeyOff,
    testing::Values(
        // Without a volume envelope a key-off silences the note, and a later
        // volume brings it back, fading.
        RuleCase{
            .name = "WithoutEnvelopeAVolumeBringsTheNoteBack",
            .module =
                {.rows = 8,
                 .cells = {{0, Cell(kC4, 1)}, {2, Cell(kOff)}, {4, Cell(0, 0, 0x30)}, {6, Fx(Effect::setVolume, 0x40)}},
                 .instruments = {Fading()}}},
        RuleCase{.name = "WithoutEnvelopeAVolumeInTheSameCellKeepsItSounding",
                 .module = {.rows = 6,
                            .cells = {{0, Cell(kC4, 1)},
                                      {2, Cell(kOff, 0, 0x40)},
                                      {4, Cell(kOff, 0, 0, Effect::setVolume, 0x20)}},
                            .instruments = {Fading()}}},
        // A note-off or K00 beside an instrument number reloads the volume
        // only: the envelope runs on released and the fadeout goes on.
        RuleCase{.name = "BesideAnInstrumentReloadsOnlyTheVolume",
                 .module = {.rows = 10,
                            .cells = {{0, Cell(kC4, 1, 0x20)},
                                      {2, Cell(kOff)},
                                      {4, Cell(kOff, 1)},
                                      {6, Cell(0, 0, 0x20)},
                                      {7, Cell(0, 1, 0, Effect::keyOff, 0)}},
                            .instruments = {Sustained()}}},
        // libopenmpt glides up to the reloaded volume over most of the tick.
        RuleCase{
            .name = "BesideAnInstrumentWithoutEnvelopeBringsTheVolumeBack",
            .module = {.rows = 4, .cells = {{0, Cell(kC4, 1, 0x20)}, {2, Cell(kOff, 1)}}, .instruments = {Fading()}},
            .checks = {.tolerance = 0.04}},
        // Kxx releases on tick xx, K00 on the row tick, where the cell's
        // note is not played; never at or past the row's length.
        RuleCase{
            .name = "KxxReleasesOnItsTick",
            .module = {.rows = 4, .cells = {{0, Cell(kC4, 1)}, {2, Fx(Effect::keyOff, 3)}}, .instruments = {Fading()}}},
        RuleCase{.name = "K00DropsTheNoteOfItsCell",
                 .module = {.rows = 6,
                            .cells = {{0, Cell(kC4, 1)},
                                      {2, Cell(kC5, 0, 0, Effect::keyOff, 0)},
                                      {4, Cell(kC4, 1, 0, Effect::keyOff, 0)}},
                            .instruments = {Sustained()}}},
        RuleCase{.name = "KxxPastTheRowNeverReleases",
                 .module = {.rows = 4,
                            .speed = 3,
                            .cells = {{0, Cell(kC4, 1)}, {2, Fx(Effect::keyOff, 3)}},
                            .instruments = {Fading()}}},
        // A panning envelope held at its sustain point stays there after the
        // release; one released before it gets there runs on.
        RuleCase{.name = "PanningEnvelopeHeldAtItsSustainStaysThere",
                 .module = {.rows = 8,
                            .cells = {{0, Cell(kC4, 1)}, {3, Cell(kOff)}},
                            .instruments = {WithPanningEnvelope(WithVolumeEnvelope(Instrument(Square()),
                                                                                   Envelope({{0, 64}, {1, 64}})),
                                                                Envelope({{0, 32}, {4, 60}, {20, 4}}, 1))}},
                 .checks = {.pan = true}},
        RuleCase{.name = "PanningEnvelopeReleasedBeforeItsSustainRunsOn",
                 .module = {.rows = 8,
                            .cells = {{0, Cell(kC4, 1)}, {1, Cell(kOff)}},
                            .instruments = {WithPanningEnvelope(WithVolumeEnvelope(Instrument(Square()),
                                                                                   Envelope({{0, 64}, {1, 64}})),
                                                                Envelope({{0, 32}, {12, 60}, {30, 4}}, 1))}},
                 .checks = {.pan = true}},
        // Released on the tick it would reach its sustain point (the row
        // tick of row 1, or tick 3 by K03), it runs on past it.
        RuleCase{.name = "PanningEnvelopeReleasedAsItReachesItsSustainRunsOn",
                 .module = {.rows = 8,
                            .cells = {{0, Cell(kC4, 1)}, {1, Cell(kOff)}},
                            .instruments = {WithPanningEnvelope(WithVolumeEnvelope(Instrument(Square()),
                                                                                   Envelope({{0, 64}, {1, 64}})),
                                                                Envelope({{0, 32}, {6, 60}, {30, 4}}, 1))},
                            .tracker = kFastTracker},
                 .checks = {.pan = true}},
        RuleCase{.name = "PanningEnvelopeReleasedByKxxAsItReachesItsSustainRunsOn",
                 .module = {.rows = 8,
                            .cells = {{0, Cell(kC4, 1, 0, Effect::keyOff, 3)}},
                            .instruments = {WithPanningEnvelope(WithVolumeEnvelope(Instrument(Square()),
                                                                                   Envelope({{0, 64}, {1, 64}})),
                                                                Envelope({{0, 32}, {3, 60}, {27, 4}}, 1))},
                            .tracker = kFastTracker},
                 .checks = {.pan = true}}),
    TestName);

class InstrumentAlone : public testing::TestWithParam<RuleCase> {};
TEST_P(InstrumentAlone, PlaysAsLibopenmpt) { ExpectPlaysAsOpenmpt(GetParam()); }

// Instrument 1 decays by its envelope from the sample's full volume, centred;
// instrument 2 has a half-loud wave at volume 32, panned left, no envelope.
INSTANTIATE_TEST_SUITE_P(Rules, InstrumentAlone,
                         testing::Values(RuleCase{
                             .name = "ResetsThePlayingInstrumentAndTheNextNoteTakesTheNewOne",
                             .module = {.rows = 10,
                                        .cells = {{0, Cell(kC4, 1, 0x30)},
                                                  {2, Cell(0, 2)},
                                                  {4, Cell(kC4)},
                                                  {6, Cell(0, 0, 0x20)},
                                                  {7, Cell(0, 2)},
                                                  {8, Cell(kC4, 1)}},
                                        .instruments = {Decaying(), Instrument(Square(32, 0x20, 50))}},
                             .checks = {.pan = true}}),
                         TestName);

class NoteRange : public testing::TestWithParam<RuleCase> {};
TEST_P(NoteRange, PlaysAsLibopenmpt) { ExpectPlaysAsOpenmpt(GetParam()); }

// The square wave moved by a relative note.
xmw::InstrumentDef Transposed(int8_t relativeNote) {
    xmw::SampleDef sample = Square();
    sample.relativeNote = relativeNote;
    return Instrument(sample);
}

constexpr uint8_t kB8 = 96;

INSTANTIATE_TEST_SUITE_P(Rules, NoteRange,
                         testing::Values(
                             // B-8 two octaves up lands on 120: the note is ignored, and the
                             // instrument number beside it only reloads the volume.
                             RuleCase{.name = "AtOrAboveTheTopTheInstrumentActsAlone",
                                      .module = {.rows = 4,
                                                 .cells = {{0, Cell(kC4, 1, 0x20)}, {2, Cell(kB8, 1)}},
                                                 .instruments = {Transposed(24)},
                                                 .tracker = kFastTracker},
                                      .checks = {.pitch = true}},
                             // C-0 an octave and a semitone down lands below 0: ignored, and
                             // the instrument number alone reloads the volume.
                             RuleCase{.name = "BelowZeroIsIgnored",
                                      .module = {.rows = 4,
                                                 .cells = {{0, Cell(kC4, 1, 0x20)}, {2, Cell(1, 2)}},
                                                 .instruments = {Instrument(Square()), Transposed(-13)},
                                                 .tracker = kFastTracker},
                                      .checks = {.pitch = true}},
                             // C-4 four octaves and a semitone down lands on 0 and starts the
                             // sample at the period of the note before: as the same square
                             // started again at C-4. libopenmpt plays it far below instead,
                             // so it renders that restart (the unit test Sequencer
                             // NoteLandingOnZeroKeepsThePeriodAndOneOutOfRangeIsIgnored pins
                             // it too).
                             RuleCase{.name = "LandingOnZeroKeepsThePeriodOfTheNoteBefore",
                                      .module = {.rows = 4,
                                                 .cells = {{0, Cell(kC4, 1)}, {2, Cell(kC4, 2)}},
                                                 .instruments = {Instrument(Square()), Transposed(-49)},
                                                 .tracker = kFastTracker},
                                      .checks = {.pitch = true},
                                      .reference = RuleModule{.rows = 4,
                                                              .cells = {{0, Cell(kC4, 1)}, {2, Cell(kC4, 2)}},
                                                              .instruments = {Instrument(Square()), Transposed(0)},
                                                              .tracker = kFastTracker}}),
                         TestName);

class NoteDelay : public testing::TestWithParam<RuleCase> {};
TEST_P(NoteDelay, PlaysAsLibopenmpt) { ExpectPlaysAsOpenmpt(GetParam()); }

constexpr uint8_t kDelay2 = xm::SubCommand(ExtendedEffect::noteDelay, 2);
constexpr uint8_t kDelay3 = xm::SubCommand(ExtendedEffect::noteDelay, 3);

INSTANTIATE_TEST_SUITE_P(
    Rules, NoteDelay,
    testing::Values(
        // The old note's envelope runs on until the delayed note starts, and
        // the new note's envelope from there.
        RuleCase{.name = "OldNoteRunsOnUntilTheDelayedStart",
                 .module = {.rows = 6,
                            .cells = {{0, Cell(kC4, 1)}, {2, Cell(kC4, 1, 0x20, Effect::extended, kDelay3)}},
                            .instruments = {Decaying()}}},
        RuleCase{.name = "WithoutInstrumentTheVolumeStays",
                 .module = {.rows = 6,
                            .cells = {{0, Cell(kC4, 1, 0x30)}, {2, Cell(kC5, 0, 0, Effect::extended, kDelay2)}},
                            .instruments = {Decaying()}}},
        RuleCase{.name = "BesideATonePortamentoRestartsTheNote",
                 .module = {.rows = 4,
                            .cells = {{0, Cell(kC4, 1)}, {2, Cell(kC4, 1, 0xF5, Effect::extended, kDelay2)}},
                            .instruments = {Instrument(Burst())}},
                 .checks = {.windows = kFirstWindow}},
        RuleCase{.name = "PlaysOncePerRepetitionOfAPatternDelay",
                 .module = {.rows = 4,
                            .channels = 2,
                            .cells = {{0, Cell(kC4, 1)},
                                      {2, Cell(kC4, 1, 0, Effect::extended, kDelay2)},
                                      {2, Extended(ExtendedEffect::patternDelay, 1), 1}},
                            .instruments = {Instrument(Burst())}},
                 .checks = {.windows = kFirstWindow}},
        // A delayed key-off reloads the volumes and restarts the envelopes,
        // which holds the key down again.
        RuleCase{.name = "DelayedKeyOffRestartsTheNoteUnreleased",
                 .module = {.rows = 8,
                            .cells = {{0, Cell(kC4, 1, 0x20)},
                                      {2, Cell(kOff, 0, 0, Effect::extended, kDelay3)},
                                      {5, Cell(kOff, 1, 0, Effect::extended, kDelay2)}},
                            .instruments = {Sustained()}}},
        RuleCase{.name = "DelayedKeyOffWithoutEnvelopeRestartsTheNote",
                 .module = {.rows = 6,
                            .cells = {{0, Cell(kC4, 1, 0x20)}, {2, Cell(kOff, 0, 0, Effect::extended, kDelay2)}},
                            .instruments = {Fading()}}},
        RuleCase{.name = "DelayPastTheRowNeverStarts",
                 .module = {.rows = 4,
                            .speed = 3,
                            .cells = {{0, Cell(kC4, 1, 0x20)}, {2, Cell(kC4, 1, 0, Effect::extended, kDelay3)}},
                            .instruments = {Decaying()}}},
        RuleCase{.name = "OnlySetVolumeAndSetPanningOfTheVolumeColumnApply",
                 .module = {.rows = 6,
                            .cells = {{0, Cell(kC4, 1, 0x30)},
                                      {2, Cell(kC4, 0, 0x8F, Effect::extended, kDelay2)},
                                      {4, Cell(kC4, 0, 0xC2, Effect::extended, kDelay2)}},
                            .instruments = {Fading()}},
                 .checks = {.pan = true}},
        // On the delayed tick the volume column acts first and the note
        // starts over it: a tone portamento there moves the old note, and the
        // new one starts at its own period before the slide goes on.
        RuleCase{.name = "VolumeColumnActsBeforeTheDelayedNoteSoItsPeriodWins",
                 .module = {.rows = 6,
                            .cells = {{0, Cell(kC4, 1)},
                                      {1, Cell(kC5, 0, 0xF1)},
                                      {3, Cell(kC4, 0, 0xF1, Effect::extended, kDelay2)}},
                            .tracker = kFastTracker},
                 .checks = {.pitch = true}},
        // A volume slide there slides the old volume; the instrument number
        // then reloads the sample's, and the slide goes on from it.
        RuleCase{.name = "VolumeColumnActsBeforeTheDelayedNoteSoItsVolumeWins",
                 .module = {.rows = 5,
                            .cells = {{0, Cell(kC4, 1, 0x30)}, {2, Cell(kC4, 1, 0x68, Effect::extended, kDelay2)}},
                            .instruments = {Fading()},
                            .tracker = kFastTracker}},
        // Without a note the delayed tick plays the channel's last note
        // again and restarts its envelope; the volume set beside the first
        // note stays, and only an instrument number reloads it.
        RuleCase{.name = "WithoutANoteRestartsTheLastNote",
                 .module = {.rows = 8,
                            .cells = {{0, Cell(kC4, 1, 0x30)},
                                      {2, Extended(ExtendedEffect::noteDelay, 2)},
                                      {5, Cell(0, 1, 0, Effect::extended, kDelay2)}},
                            .instruments = {Decaying()},
                            .tracker = kFastTracker}},
        RuleCase{.name = "WithoutANoteRestartsTheSample",
                 .module = {.rows = 4,
                            .cells = {{0, Cell(kC4, 1)}, {2, Extended(ExtendedEffect::noteDelay, 2)}},
                            .instruments = {Instrument(Burst())},
                            .tracker = kFastTracker},
                 .checks = {.windows = kFirstWindow}},
        // A channel that has played no note has none to restart.
        RuleCase{.name = "WithoutANoteOnAFreshChannelStartsNothing",
                 .module = {.rows = 4,
                            .cells = {{1, Cell(0, 1, 0, Effect::extended, kDelay2)}},
                            .instruments = {Instrument(Burst())},
                            .tracker = kFastTracker},
                 .checks = {.windows = kFirstWindow}},
        // A delayed key-off beside an instrument number releases first and
        // reloads the volume after: without a volume envelope the note
        // sounds on at the sample's volume.
        RuleCase{.name = "DelayedKeyOffWithAnInstrumentKeepsSounding",
                 .module = {.rows = 6,
                            .cells = {{0, Cell(kC4, 1, 0x20)}, {2, Cell(kOff, 1, 0, Effect::extended, kDelay2)}},
                            .instruments = {Fading()},
                            .tracker = kFastTracker}},
        // ED0 is no delay at all.
        RuleCase{
            .name = "ZeroIsNoDelay",
            .module = {.rows = 4,
                       .cells = {{0, Cell(kC4, 1, 0x20)},
                                 {2, Cell(kC4, 1, 0, Effect::extended, xm::SubCommand(ExtendedEffect::noteDelay, 0))}},
                       .instruments = {Decaying()}}}),
    TestName);

}  // namespace
