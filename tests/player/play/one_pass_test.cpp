#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output/module_info.h"
#include "play/one_pass.h"
#include "play/player_state.h"
#include "playback_fixtures.h"

using namespace modplayer;

namespace {

struct PassCase {
    const char* name;
    xmw::ModuleDef module;
    int ticks;  // ticks in one pass
};

xmw::ModuleDef LoopsByJump() {
    xmw::PatternDef second = fixtures::Pattern(4);
    second.at(3, 0, 1) = {0, 0, 0, xm::Effect::positionJump, 0};
    return fixtures::Module(1, {fixtures::Pattern(4), second}, 1);
}

xmw::ModuleDef JumpsBackInItsOwnOrder() {
    xmw::PatternDef pattern = fixtures::Pattern(8);
    pattern.at(5, 0, 1) = {0, 0, 0, xm::Effect::positionJump, 0};
    return fixtures::Module(1, {pattern, fixtures::Pattern(4)}, 1);
}

// Rows 1 to 3 three times: 0, 1-3, 1-3, 1-3, 4, 5.
xmw::ModuleDef PatternLoop() {
    xmw::PatternDef pattern = fixtures::Pattern(6);
    pattern.at(1, 0, 1) = {0, 0, 0, xm::Effect::extended, 0x60};
    pattern.at(3, 0, 1) = {0, 0, 0, xm::Effect::extended, 0x62};
    return fixtures::Module(1, {pattern}, 1);
}

// Order 1 jumps back to order 0 row 2 by a jump plus a break: rows 0-1 of
// order 0 were played once, row 2 too, so the pass ends there.
xmw::ModuleDef JumpAndBreakBack() {
    xmw::PatternDef second = fixtures::Pattern(4);
    second.at(1, 0, 2) = {0, 0, 0, xm::Effect::positionJump, 0};
    second.at(1, 1, 2) = {0, 0, 0, xm::Effect::patternBreak, 0x02};
    return fixtures::Module(2, {fixtures::Pattern(4), second}, 1);
}

// Row 2 breaks to row 2 of the next order, which is the same pattern: rows
// of another order position are other rows. There row 2 breaks again, back
// to order 0: (0,0) (0,1) (0,2) (1,2), then (0,2) repeats.
xmw::ModuleDef SamePatternTwice() {
    xmw::PatternDef pattern = fixtures::Pattern(4);
    pattern.at(2, 0, 1) = {0, 0, 0, xm::Effect::patternBreak, 0x02};
    xmw::ModuleDef module = fixtures::Module(1, {pattern}, 1);
    module.orders = {0, 0};
    return module;
}

void PrintTo(const PassCase& c, std::ostream* out) { *out << c.name; }

class OnePass : public ::testing::TestWithParam<PassCase> {
protected:
    void TearDown() override { ModStop(); }
};

TEST_P(OnePass, EndsWhereTheSongReturnsToARowAlreadyPlayed) {
    for (uint32_t flags : {0u, uint32_t{mfNoLoop}}) {
        ASSERT_TRUE(fixtures::Start(GetParam().module, flags));
        endAfterOnePass = true;
        int ticks = 0;
        while (ticks < 10000 && AdvanceTick()) ++ticks;
        EXPECT_EQ(ticks, GetParam().ticks) << "flags " << flags;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OnePass,
                         ::testing::Values(PassCase{"LoopsByJump", LoopsByJump(), 8},
                                           PassCase{"JumpsBackInItsOwnOrder", JumpsBackInItsOwnOrder(), 6},
                                           PassCase{"PatternLoop", PatternLoop(), 12},
                                           PassCase{"JumpAndBreakBack", JumpAndBreakBack(), 6},
                                           PassCase{"SamePatternTwice", SamePatternTwice(), 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OnePassJump, AJumpAskedForBeginsANewPass) {
    ASSERT_TRUE(fixtures::Start(LoopsByJump(), mfNoLoop));
    endAfterOnePass = true;
    for (int tick = 0; tick < 6; ++tick) ASSERT_TRUE(AdvanceTick());
    // Back to rows already played: a whole pass from there, not the end.
    ModJumpToOrder(0);
    int ticks = 0;
    while (ticks < 10000 && AdvanceTick()) ++ticks;
    EXPECT_EQ(ticks, 8);
    ModStop();
}

// How long one pass through the real modules lasts, to the millisecond. The
// reference players agree on every one but satisfy.xm, whose last order
// names a pattern the file does not have: one of them skips it, the other
// plays it as 64 empty rows, as this player does.
struct CorpusCase {
    const char* path;
    uint32_t ms;
};

class OnePassCorpus : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(OnePassCorpus, LastsAsLongAsReferencePlayersSay) {
    const std::string path = std::string(MODPLAYER_CORPUS_DIR) + "/" + GetParam().path;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus module " << path;
    ModuleInfo info{};
    ASSERT_TRUE(ReadModuleInfo(path.c_str(), 0, mfFile, uint64_t{48000} * 3600, info));
    EXPECT_EQ((info.onePassFrames * 1000 + 24000) / 48000, GetParam().ms);
    EXPECT_EQ(ModGetTime(), 0u) << "measuring leaves the player stopped";
}

INSTANTIATE_TEST_SUITE_P(
    Modules, OnePassCorpus,
    ::testing::Values(CorpusCase{"fb-music-high/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm", 206899},
                      CorpusCase{"heroes-sound-tracks/usr/share/games/heroes/mod/endscroll.xm", 148911},
                      CorpusCase{"heroes-sound-tracks/usr/share/games/heroes/mod/heroes02.xm", 186760},
                      CorpusCase{"heroes-sound-tracks/usr/share/games/heroes/mod/heroes04.xm", 131424},
                      CorpusCase{"heroes-sound-tracks/usr/share/games/heroes/mod/heroes06.xm", 172016},
                      CorpusCase{"heroes-sound-tracks/usr/share/games/heroes/mod/intro.xm", 22478},
                      CorpusCase{"heroes-sound-tracks/usr/share/games/heroes/mod/menu.xm", 106656},
                      CorpusCase{"njam-data/usr/share/games/njam/data/dali.xm", 84480},
                      CorpusCase{"njam-data/usr/share/games/njam/data/satisfy.xm", 222720},
                      CorpusCase{"vodovod/usr/share/games/vodovod/flow.xm", 245760},
                      CorpusCase{"vodovod/usr/share/games/vodovod/walk.xm", 30720}));

}  // namespace
