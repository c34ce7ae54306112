// Effect memories, the sample offset and the envelope position, each in a
// small module rendered by our player and by libopenmpt.
#include "rule_fixtures.h"

using namespace rules;

namespace {

// A square wave of 16 frames, so that its pitch can be read in every window.
xmw::SampleDef ShortSquare() {
    std::vector<int8_t> wave(16);
    for (int i = 0; i < 16; ++i) wave[i] = static_cast<int8_t>(i < 8 ? 100 : -100);
    xmw::SampleDef sample;
    sample.data = xmw::Delta8(wave);
    sample.loopLengthBytes = 16;
    sample.type = 1;
    return sample;
}

class Memories : public testing::TestWithParam<RuleCase> {};
TEST_P(Memories, PlaysAsLibopenmpt) { ExpectPlaysAsOpenmpt(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Rules, Memories,
    testing::Values(RuleCase{.name = "PortamentoUpAndDownKeepTheirOwn",
                             .module = {.rows = 6,
                                        .cells = {{0, Cell(kC4, 1)},
                                                  {1, Fx(Effect::portamentoUp, 0x04)},
                                                  {2, Fx(Effect::portamentoDown, 0x08)},
                                                  {3, Fx(Effect::portamentoUp, 0x00)},
                                                  {4, Fx(Effect::portamentoDown, 0x00)},
                                                  {5, Fx(Effect::portamentoUp, 0x00)}},
                                        .instruments = {Instrument(ShortSquare())}},
                             .checks = {.pitch = true}},
                    RuleCase{.name = "FineVolumeSlidesUpAndDownKeepTheirOwn",
                             .module = {.rows = 6,
                                        .cells = {{0, Cell(kC4, 1, 0x20)},
                                                  {1, Extended(ExtendedEffect::fineVolumeSlideUp, 4)},
                                                  {2, Extended(ExtendedEffect::fineVolumeSlideDown, 2)},
                                                  {3, Extended(ExtendedEffect::fineVolumeSlideUp, 0)},
                                                  {4, Extended(ExtendedEffect::fineVolumeSlideDown, 0)},
                                                  {5, Extended(ExtendedEffect::fineVolumeSlideUp, 0)}}}}),
    TestName);

class SampleOffset : public testing::TestWithParam<RuleCase> {};
TEST_P(SampleOffset, PlaysAsLibopenmpt) { ExpectPlaysAsOpenmpt(GetParam()); }

// A burst of 1024 frames lasts about two and a half ticks from its start,
// half of that from 0x200.
INSTANTIATE_TEST_SUITE_P(
    Rules, SampleOffset,
    testing::Values(RuleCase{.name = "AppliesToTheNoteOfItsCellOnly",
                             .module = {.rows = 18,
                                        .cells = {{0, Cell(kC4, 1, 0, Effect::sampleOffset, 0x02)},
                                                  {3, Cell(kC4, 1)},
                                                  {6, Fx(Effect::sampleOffset, 0x02)},
                                                  {7, Cell(kC4, 1)},
                                                  {10, Cell(kC4, 1, 0xF8, Effect::sampleOffset, 0x03)},
                                                  {12, Cell(kC4, 1, 0, Effect::sampleOffset, 0x00)}},
                                        .instruments = {Instrument(Burst(1024))}}},
                    // The square wave's loop ends at frame 64, so 9 01 is past it.
                    RuleCase{.name = "AtOrPastTheEndStopsTheVoice",
                             .module = {.rows = 8,
                                        .cells = {{0, Cell(kC4, 1)},
                                                  {2, Cell(kC4, 1, 0, Effect::sampleOffset, 0x01)},
                                                  {4, Cell(kC4, 1)},
                                                  {6, Cell(kC4, 1, 0, Effect::sampleOffset, 0x00)}}}}),
    TestName);

// An envelope that falls from 64 to 0 over six ticks and loops there, then
// rises to 64 again over six more.
xmw::EnvelopeDef FallingLoop() {
    xmw::EnvelopeDef envelope = Envelope({{0, 64}, {6, 0}, {12, 64}});
    envelope.flags |= 4;
    envelope.loopStart = 0;
    envelope.loopEnd = 1;
    return envelope;
}

class EnvelopePosition : public testing::TestWithParam<RuleCase> {};
TEST_P(EnvelopePosition, PlaysAsLibopenmpt) { ExpectPlaysAsOpenmpt(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Rules, EnvelopePosition,
    testing::Values(
        // L08 carries the envelope past its sustain point at 0, where it
        // runs down; L00 lands on that point again and holds there.
        RuleCase{
            .name = "LandingOnAPointReachesIt",
            .module = {.rows = 6,
                       .cells = {{0, Cell(kC4, 1)},
                                 {1, Fx(Effect::envelopePosition, 0x08)},
                                 {3, Fx(Effect::envelopePosition, 0x00)}},
                       .instruments = {WithVolumeEnvelope(Instrument(Square()), Envelope({{0, 64}, {16, 0}}, 0))}}},
        // With the volume envelope's sustain flag, L moves the panning
        // envelope too.
        RuleCase{.name = "MovesThePanningEnvelopeWithTheVolumeSustainFlag",
                 .module = {.rows = 6,
                            .cells = {{0, Cell(kC4, 1)}, {2, Fx(Effect::envelopePosition, 0x18)}},
                            .instruments = {WithPanningEnvelope(WithVolumeEnvelope(Instrument(Square()),
                                                                                   Envelope({{0, 64}, {100, 64}}, 0)),
                                                                Envelope({{0, 0}, {48, 64}}))}},
                 .checks = {.pan = true}},
        // The sustain flag moves it even with the volume envelope off.
        RuleCase{.name = "MovesThePanningEnvelopeWithTheSustainFlagOfAVolumeEnvelopeOff",
                 .module = {.rows = 6,
                            .cells = {{0, Cell(kC4, 1)}, {2, Fx(Effect::envelopePosition, 0x18)}},
                            .instruments = {WithPanningEnvelope(
                                WithVolumeEnvelope(Instrument(Square()),
                                                   [] {
                                                       xmw::EnvelopeDef off = Envelope({{0, 64}, {100, 64}}, 0);
                                                       off.flags &= ~1;
                                                       return off;
                                                   }()),
                                Envelope({{0, 0}, {48, 64}}))}},
                 .checks = {.pan = true}},
        // Without it, the panning envelope runs on untouched.
        RuleCase{.name = "LeavesThePanningEnvelopeWithoutTheVolumeSustainFlag",
                 .module = {.rows = 6,
                            .cells = {{0, Cell(kC4, 1)}, {2, Fx(Effect::envelopePosition, 0x18)}},
                            .instruments = {WithPanningEnvelope(WithVolumeEnvelope(Instrument(Square()),
                                                                                   Envelope({{0, 64}, {100, 64}})),
                                                                Envelope({{0, 0}, {48, 64}}))}},
                 .checks = {.pan = true}},
        // L06 on the loop's end (row 2) does not loop: the envelope rises on
        // to its last point and stays there; L03 (row 4) then falls back to
        // 0, where the loop applies again.
        RuleCase{.name = "OnTheLoopEndGoesPastIt",
                 .module = {.rows = 6,
                            .cells = {{0, Cell(kC4, 1)},
                                      {2, Fx(Effect::envelopePosition, 0x06)},
                                      {4, Fx(Effect::envelopePosition, 0x03)}},
                            .instruments = {WithVolumeEnvelope(Instrument(Square()), FallingLoop())}},
                 // libopenmpt glides over the loop's jump from 11 to 64 for
                 // most of a tick.
                 .checks = {.tolerance = 0.05}}),
    TestName);

}  // namespace
