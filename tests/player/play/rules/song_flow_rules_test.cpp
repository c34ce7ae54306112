// Where the song goes after a pattern loop, held to libopenmpt's positions
// and pass length with the conformance renderers.
#include <gtest/gtest.h>

#include "openmpt_render.h"
#include "player_render.h"
#include "position_match.h"
#include "rule_fixtures.h"

using namespace rules;

namespace {

constexpr reference::RenderSpan kWholeSong = {60ull * kRate, true, 60ull * kRate};

struct FlowCase {
    std::string name;
    bool pending = false;  // the rule is not in the player yet: the test is disabled
    xmw::ModuleDef module;
};

void PrintTo(const FlowCase& flow, std::ostream* out) { *out << flow.name; }

// Two patterns of `rows` rows at speed 2, played in order; `cells` go into
// the first one.
xmw::ModuleDef TwoPatterns(uint16_t rows, std::vector<Placed> first, std::vector<Placed> second = {}) {
    RuleModule m{.rows = rows, .speed = 2, .cells = std::move(first)};
    xmw::ModuleDef module = Build(m);
    xmw::PatternDef next;
    next.rows = rows;
    for (const Placed& placed : second) next.at(placed.row, placed.channel, 1) = placed.cell;
    module.patterns.push_back(next);
    module.orders = {0, 1};
    return module;
}

class PatternLoop : public testing::TestWithParam<FlowCase> {};

TEST_P(PatternLoop, GoesWhereLibopenmptGoes) {
    const std::vector<uint8_t> bytes = xmw::WriteXm(GetParam().module);
    const reference::Rendering ours = RenderWithPlayer(bytes, kWholeSong);
    const reference::Rendering openmpt = reference::RenderWithOpenmpt(bytes, kWholeSong);
    ASSERT_TRUE(ours.passEnded && openmpt.passEnded);
    const size_t first = reference::FirstPositionDifference(ours.blockPositions, openmpt.blockPositions);
    EXPECT_EQ(first, std::min(ours.blockPositions.size(), openmpt.blockPositions.size()))
        << "ours " << reference::PositionText(ours.blockPositions[first]) << ", libopenmpt "
        << reference::PositionText(openmpt.blockPositions[first]);
    EXPECT_EQ(ours.passFrames, openmpt.passFrames);
}

INSTANTIATE_TEST_SUITE_P(Rules, PatternLoop,
                         testing::Values(
                             // After the loop of rows 2..4 the pattern ends without a break, and
                             // the next pattern starts at row 2.
                             FlowCase{.name = "StartRowCarriesIntoTheNextPattern",
                                      .module = TwoPatterns(8, {{0, Cell(kC4, 1)},
                                                                {2, Extended(ExtendedEffect::patternLoop, 0)},
                                                                {4, Extended(ExtendedEffect::patternLoop, 1)}})},
                             // A break clears nothing: the next pattern starts at the break's row.
                             FlowCase{.name = "BreakAfterTheLoopGoesToItsRow",
                                      .module = TwoPatterns(8, {{0, Cell(kC4, 1)},
                                                                {2, Extended(ExtendedEffect::patternLoop, 0)},
                                                                {4, Extended(ExtendedEffect::patternLoop, 1)},
                                                                {6, Fx(Effect::patternBreak, 0x05)}})},
                             // A loop start without a jump back carries nothing.
                             FlowCase{.name = "LoopStartAloneCarriesNothing",
                                      .module = TwoPatterns(8, {{0, Cell(kC4, 1)},
                                                                {3, Extended(ExtendedEffect::patternLoop, 0)}})}),
                         [](const testing::TestParamInfo<FlowCase>& info) {
                             return (info.param.pending ? "DISABLED_" : "") + info.param.name;
                         });

}  // namespace
