// Multi retrig, retrigger, tremor, tremolo and the volume slides, each in a
// small module rendered by our player and by libopenmpt.
#include "rule_fixtures.h"

using namespace rules;

namespace {

class Retrig : public testing::TestWithParam<RuleCase> {};
TEST_P(Retrig, PlaysAsLibopenmpt) { ExpectPlaysAsOpenmpt(GetParam()); }

// A burst shows each restart in the first window of its tick.
INSTANTIATE_TEST_SUITE_P(Rules, Retrig,
                         testing::Values(
                             // The counter counts the row tick too and runs on across rows: R02
                             // fires on ticks 1, 3 and 5, then on the next row's ticks 1, 3, 5.
                             RuleCase{.name = "MultiRetrigCountsEveryTickAcrossRows",
                                      .module = {.rows = 4,
                                                 .cells = {{0, Cell(kC4, 1, 0, Effect::multiRetrig, 0x02)},
                                                           {1, Fx(Effect::multiRetrig, 0x03)},
                                                           {2, Fx(Effect::multiRetrig, 0x00, 0x30)},
                                                           {3, Fx(Effect::multiRetrig, 0x00)}},
                                                 .instruments = {Instrument(Burst())}},
                                      .checks = {.windows = kFirstWindow}},
                             // The volume table, limited to 0..64, a volume in the volume column
                             // set again at every restart. libopenmpt keeps volumes in quarter
                             // steps where XM players keep whole ones; the steps here stay whole.
                             RuleCase{.name = "MultiRetrigVolumeTableIsLimited",
                                      .module = {.rows = 10,
                                                 .cells = {{0, Cell(kC4, 1, 0x30, Effect::multiRetrig, 0xF1)},
                                                           {1, Fx(Effect::multiRetrig, 0x73)},
                                                           {2, Fx(Effect::multiRetrig, 0xE3)},
                                                           {3, Fx(Effect::multiRetrig, 0xD3)},
                                                           {4, Fx(Effect::multiRetrig, 0xC3)},
                                                           {5, Fx(Effect::multiRetrig, 0x53)},
                                                           {6, Fx(Effect::multiRetrig, 0x66)},
                                                           {7, Fx(Effect::multiRetrig, 0x43)},
                                                           {8, Fx(Effect::multiRetrig, 0x33)},
                                                           {9, Fx(Effect::multiRetrig, 0x13)}},
                                                 .instruments = {Instrument(Square())}}},
                             // Only a volume column that sets a volume above 0 keeps the row
                             // tick out of the count: beside a panning R03 fires on the row
                             // tick that completes its count.
                             RuleCase{.name = "VolumeColumnWithoutAVolumeLeavesTheRowTickCounted",
                                      .module = {.rows = 4,
                                                 .cells = {{0, Cell(kC4, 1, 0, Effect::multiRetrig, 0x03)},
                                                           {1, Fx(Effect::multiRetrig, 0x00, 0xC8)},
                                                           {2, Fx(Effect::multiRetrig, 0x00, 0x30)},
                                                           {3, Fx(Effect::multiRetrig, 0x00, 0xC8)}},
                                                 .instruments = {Instrument(Burst())},
                                                 .tracker = kFastTracker},
                                      .checks = {.windows = kFirstWindow}},
                             // An instrument number without a note starts the count afresh.
                             RuleCase{.name = "AnInstrumentAloneRestartsTheCount",
                                      .module = {.rows = 4,
                                                 .cells = {{0, Cell(kC4, 1, 0, Effect::multiRetrig, 0x03)},
                                                           {1, Cell(0, 1, 0, Effect::multiRetrig, 0x00)},
                                                           {2, Fx(Effect::multiRetrig, 0x00)}},
                                                 .instruments = {Instrument(Burst())},
                                                 .tracker = kFastTracker},
                                      .checks = {.windows = kFirstWindow}},
                             // E90 restarts the note once, on the row tick.
                             RuleCase{.name = "E90RestartsOnTheRowTick",
                                      .module = {.rows = 6,
                                                 .cells = {{0, Cell(kC4, 1)},
                                                           {2, Extended(ExtendedEffect::retrigger, 0)},
                                                           {4, Extended(ExtendedEffect::retrigger, 2)}},
                                                 .instruments = {Instrument(Burst())}},
                                      .checks = {.windows = kFirstWindow}}),
                         TestName);

class Tremor : public testing::TestWithParam<RuleCase> {};
TEST_P(Tremor, PlaysAsLibopenmpt) { ExpectPlaysAsOpenmpt(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Rules, Tremor,
                         // A set volume ends the silence too (effects_test TremorSilenceEndsWhenTheVolumeIsSet);
                         // libopenmpt keeps it silent there, so this fixture leaves that out.
                         testing::Values(RuleCase{.name = "CountsDownAfterTheRowTickAndItsSilenceStays",
                                                  .module = {.rows = 9,
                                                             .cells = {{0, Cell(kC4, 1, 0, Effect::tremor, 0x21)},
                                                                       {1, Fx(Effect::tremor, 0x00)},
                                                                       {2, Fx(Effect::tremor, 0x13)},
                                                                       {3, Fx(Effect::arpeggio, 0)},
                                                                       {5, Cell(0, 1, 0, Effect::tremor, 0x11)},
                                                                       {6, Fx(Effect::tremor, 0x11)},
                                                                       {7, Cell(0, 0, 0x20)}}}}),
                         TestName);

// On the row tick libopenmpt sets the tremolo of the position the next tick
// will have, where XM players keep the last tick's: slow tremolos keep that
// difference small.
class Tremolo : public testing::TestWithParam<RuleCase> {};
TEST_P(Tremolo, PlaysAsLibopenmpt) { ExpectPlaysAsOpenmpt(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Rules, Tremolo,
    testing::Values(RuleCase{.name = "KeepsItsOffsetOnTheRowTick",
                             .module = {.rows = 6,
                                        .cells = {{0, Cell(kC4, 1, 0x20, Effect::tremolo, 0x13)},
                                                  {1, Fx(Effect::tremolo, 0x00)},
                                                  {2, Fx(Effect::tremolo, 0x00)},
                                                  {3, Fx(Effect::arpeggio, 0)},
                                                  {4, Fx(Effect::volumeSlide, 0x01)}}},
                             .checks = {.tolerance = 0.04}},
                    // The volume column's vibrato of depth 0 moves the vibrato's
                    // position past the half of its cycle in rows 2 and 3.
                    RuleCase{.name = "RampFollowsTheVibratoPosition",
                             .module = {.rows = 6,
                                        .cells = {{0, Cell(kC4, 1, 0x20, Effect::extended,
                                                           xm::SubCommand(ExtendedEffect::tremoloControl, 1))},
                                                  {1, Fx(Effect::tremolo, 0x18, 0xA8)},
                                                  {2, Fx(Effect::tremolo, 0x00, 0xB0)},
                                                  {3, Fx(Effect::tremolo, 0x00, 0xB0)},
                                                  {4, Fx(Effect::tremolo, 0x00)},
                                                  {5, Fx(Effect::tremolo, 0x00)}}}}),
    TestName);

class VolumeSlides : public testing::TestWithParam<RuleCase> {};
TEST_P(VolumeSlides, PlaysAsLibopenmpt) { ExpectPlaysAsOpenmpt(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Rules, VolumeSlides,
    testing::Values(RuleCase{.name = "EveryStepStaysWithin0To64",
                             .module = {.rows = 8,
                                        .cells = {{0, Cell(kC4, 1, 0, Effect::volumeSlide, 0x10)},
                                                  {1, Fx(Effect::volumeSlide, 0x01)},
                                                  {2, Fx(Effect::volumeSlide, 0x0F)},
                                                  {3, Fx(Effect::volumeSlide, 0x0F)},
                                                  {4, Fx(Effect::volumeSlide, 0x20)},
                                                  {5, Extended(ExtendedEffect::fineVolumeSlideUp, 15)},
                                                  {6, Extended(ExtendedEffect::fineVolumeSlideUp, 15)},
                                                  {7, Extended(ExtendedEffect::fineVolumeSlideDown, 1)}}}},
                    RuleCase{.name = "VolumeColumnSlidesStayWithin0To64",
                             .module = {.rows = 6,
                                        .cells = {{0, Cell(kC4, 1, 0x7F)},
                                                  {1, Cell(0, 0, 0x61)},
                                                  {2, Cell(0, 0, 0x9F)},
                                                  {3, Cell(0, 0, 0x81)},
                                                  {4, Cell(0, 0, 0x6F)},
                                                  {5, Cell(0, 0, 0x72)}}}},
                    RuleCase{
                        .name = "GlobalVolumeIsSetToAtMost64",
                        .module = {.rows = 4, .cells = {{0, Cell(kC4, 1, 0x20)}, {2, Fx(Effect::globalVolume, 0x80)}}}},
                    // The volume column's slides act on the ticks after the row tick
                    // only.
                    RuleCase{.name = "VolumeColumnSlidesWaitForTheSecondTick",
                             .module = {.rows = 6,
                                        .cells = {{0, Cell(kC4, 1, 0x30)},
                                                  {1, Cell(0, 0, 0x64)},
                                                  {2, Cell(0, 0, 0x73)},
                                                  {3, Cell(0, 0, 0xD8)},
                                                  {4, Cell(0, 0, 0xE4)}}},
                             .checks = {.pan = true}}),
    TestName);

}  // namespace
