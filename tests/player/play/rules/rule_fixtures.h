// Builders for the rule fixtures: one-channel modules (unless asked for
// more) at 50 BPM with square-wave instruments, and the check that holds our
// rendering of one to libopenmpt's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rule_render.h"
#include "xm_writer.h"

namespace rules {

constexpr uint8_t kC4 = 49;
constexpr uint8_t kC5 = 61;
constexpr uint8_t kOff = xm::kKeyOffNote;
// The tracker name under which libopenmpt plays a module as FastTracker 2
// does; other names leave some of its own habits on.
inline const std::string kFastTracker = "FastTracker v2.00";

// A square wave that plays once, `frames` long, with no loop: at C-4 a
// burst of 200 frames fills half a tick, so a restart shows in the first
// window of its tick and the last window stays quiet. It ends on silent
// frames, as libopenmpt smooths away the step of a sample that stops short.
inline xmw::SampleDef Burst(uint32_t frames = 200) {
    std::vector<int8_t> wave(frames);
    for (uint32_t i = 0; i + 16 < frames; ++i) wave[i] = static_cast<int8_t>((i / 32) % 2 == 0 ? 100 : -100);
    xmw::SampleDef sample;
    sample.data = xmw::Delta8(wave);
    return sample;
}

inline xmw::InstrumentDef Instrument(xmw::SampleDef sample) {
    xmw::InstrumentDef instrument;
    instrument.samples.push_back(std::move(sample));
    return instrument;
}

struct Placed {
    int row;
    xmw::Cell cell;
    int channel = 0;
};

struct RuleModule {
    uint16_t rows = 8;
    uint16_t speed = 6;
    uint16_t channels = 1;
    std::vector<Placed> cells;
    std::vector<xmw::InstrumentDef> instruments = {Instrument(Square())};
    std::string tracker = "test writer";
};

inline xmw::ModuleDef Build(const RuleModule& m) {
    xmw::ModuleDef module;
    module.tracker = m.tracker;
    module.channels = m.channels;
    module.speed = m.speed;
    module.bpm = kBpm;
    xmw::PatternDef pattern;
    pattern.rows = m.rows;
    for (const Placed& placed : m.cells) pattern.at(placed.row, placed.channel, m.channels) = placed.cell;
    module.patterns.push_back(pattern);
    module.instruments = m.instruments;
    return module;
}

struct RuleCase {
    std::string name;
    bool pending = false;  // the rule is not in the player yet: the test is disabled
    RuleModule module;
    Checks checks = {};
    // Where libopenmpt plays the module otherwise than FastTracker 2, a
    // module it plays as FastTracker 2 plays this one, rendered instead.
    std::optional<RuleModule> reference = std::nullopt;
};

inline void PrintTo(const RuleCase& rule, std::ostream* out) { *out << rule.name; }

inline std::string TestName(const testing::TestParamInfo<RuleCase>& info) {
    return (info.param.pending ? "DISABLED_" : "") + info.param.name;
}

// Renders every row of the module (at its speed) with both players.
inline void ExpectPlaysAsOpenmpt(const RuleCase& rule) {
    const std::vector<uint8_t> bytes = xmw::WriteXm(Build(rule.module));
    const uint32_t ticks = uint32_t{rule.module.rows} * rule.module.speed;
    const std::vector<Level> ours = WindowLevels(RenderOurs(bytes, ticks), false);
    const std::vector<uint8_t> referenceBytes = rule.reference ? xmw::WriteXm(Build(*rule.reference)) : bytes;
    const std::vector<Level> openmpt = WindowLevels(RenderOpenmpt(referenceBytes, ticks), true);
    ASSERT_FALSE(ours.empty());
    ASSERT_FALSE(openmpt.empty());
    EXPECT_EQ(CompareLevels(ours, openmpt, rule.checks), "");
}

}  // namespace rules

namespace rules {

using xm::Effect;
using xm::ExtendedEffect;

inline xmw::Cell Cell(uint8_t note, uint8_t instrument = 0, uint8_t volume = 0, uint8_t effect = 0, uint8_t param = 0) {
    return {note, instrument, volume, effect, param};
}

inline xmw::Cell Fx(uint8_t effect, uint8_t param, uint8_t volume = 0) { return {0, 0, volume, effect, param}; }

// Exy, the extended command x with the value y.
inline xmw::Cell Extended(uint8_t command, uint8_t value) {
    return Fx(Effect::extended, xm::SubCommand(command, value));
}

inline xmw::InstrumentDef WithFadeout(xmw::InstrumentDef instrument, uint16_t fadeout) {
    instrument.fadeout = fadeout;
    return instrument;
}

using xmw::Envelope;

inline xmw::InstrumentDef WithVolumeEnvelope(xmw::InstrumentDef instrument, xmw::EnvelopeDef envelope) {
    instrument.volumeEnvelope = std::move(envelope);
    return instrument;
}

inline xmw::InstrumentDef WithPanningEnvelope(xmw::InstrumentDef instrument, xmw::EnvelopeDef envelope) {
    instrument.panningEnvelope = std::move(envelope);
    return instrument;
}

}  // namespace rules
