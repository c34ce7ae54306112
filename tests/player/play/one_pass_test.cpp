#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "play/one_pass.h"
#include "play/sequencer.h"
#include "playback_fixtures.h"

using namespace modplayer;

namespace {

struct PassCase {
    const char* name;
    xmw::ModuleDef module;
    int ticks;           // ticks in one pass
    int laterPassTicks;  // in each pass after it, which begins where the song goes on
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

// Speed 1, then F03 (speed 3), EE2 (the row lasts three times as long) and
// F40 (a faster tempo: shorter ticks) on rows 1 to 3.
xmw::ModuleDef SpeedTempoAndDelay() {
    xmw::PatternDef pattern = fixtures::Pattern(6);
    pattern.at(1, 0, 1) = {0, 0, 0, xm::Effect::speedOrTempo, 0x03};
    pattern.at(2, 0, 1) = {0, 0, 0, xm::Effect::extended, 0xE2};
    pattern.at(3, 0, 1) = {0, 0, 0, xm::Effect::speedOrTempo, 0x40};
    return fixtures::Module(1, {pattern}, 1);
}

void PrintTo(const PassCase& c, std::ostream* out) { *out << c.name; }

class OnePass : public ::testing::TestWithParam<PassCase> {};

// Ticks until the player's song ends, at most 10000.
int TicksToTheEnd(ModPlayer& player) {
    int ticks = 0;
    while (ticks < 10000 && AdvanceTick(player.play)) ++ticks;
    return ticks;
}

TEST_P(OnePass, EndsWhereTheSongReturnsToARowAlreadyPlayed) {
    for (uint32_t flags : {0u, uint32_t{mfNoLoop}}) {
        fixtures::PlayerPtr player = fixtures::Start(GetParam().module, flags);
        player->play.endAfterOnePass = true;
        EXPECT_EQ(TicksToTheEnd(*player), GetParam().ticks) << "flags " << flags;
    }
}

// Each pass asked for beyond the first begins where the song goes on after
// the last one ended, and ends where it comes back to a row it played. (The
// pattern loop's start row carries into the restart, so its later passes
// begin at row 1.)
// The duration follows only the song's course; a render plays every channel.
TEST_P(OnePass, DurationIsTheFramesOfARenderedPass) {
    const ModSettings once = fixtures::SettingsWith([](ModSettings& s) { s.repeatCount = 0; });
    fixtures::PlayerPtr player = fixtures::Start(GetParam().module, 0, &once);
    std::vector<int16_t> block(2 * 4096);
    int64_t frames = 0;
    while (const uint32_t read = ModPlayerRead(player.get(), block.data(), 4096)) frames += read;
    EXPECT_EQ(ModPlayerDurationFrames(player.get()), frames);
}

TEST_P(OnePass, RepeatCountAddsPasses) {
    for (int32_t repeats : {0, 1, 3}) {
        const ModSettings settings = fixtures::SettingsWith([&](ModSettings& s) { s.repeatCount = repeats; });
        fixtures::PlayerPtr player = fixtures::Start(GetParam().module, 0, &settings);
        EXPECT_EQ(TicksToTheEnd(*player), GetParam().ticks + repeats * GetParam().laterPassTicks)
            << repeats << " repeats";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OnePass,
                         ::testing::Values(PassCase{"LoopsByJump", LoopsByJump(), 8, 8},
                                           PassCase{"JumpsBackInItsOwnOrder", JumpsBackInItsOwnOrder(), 6, 6},
                                           PassCase{"PatternLoop", PatternLoop(), 12, 11},
                                           PassCase{"JumpAndBreakBack", JumpAndBreakBack(), 6, 4},
                                           PassCase{"SamePatternTwice", SamePatternTwice(), 4, 2},
                                           PassCase{"SpeedTempoAndDelay", SpeedTempoAndDelay(), 22, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OnePassJump, AJumpAskedForBeginsANewPass) {
    fixtures::PlayerPtr player = fixtures::Start(LoopsByJump(), mfNoLoop);
    player->play.endAfterOnePass = true;
    for (int tick = 0; tick < 6; ++tick) ASSERT_TRUE(AdvanceTick(player->play));
    // Back to rows already played: a whole pass from there, not the end.
    RequestJump(player->play, 0);
    EXPECT_EQ(TicksToTheEnd(*player), 8);
}

// A header tempo far above 255 makes every tick one frame long, so a pass
// of an hour's ticks at the fastest effect tempo is only seconds of sound;
// measuring it is cut there, as a longer one is taken to never end.
TEST(DurationProbe, StopsAtAnHourOfTheFastestEffectTempo) {
    struct {
        int orders;
        uint16_t speed;
        int64_t ms;  // one frame per tick at 48 kHz
    } cases[] = {{64, 20, (64 * 256 * 20 * 1000 + 24000) / 48000}, {256, 31, -1}};
    for (const auto& c : cases) {
        xmw::ModuleDef module = fixtures::Module(1, {fixtures::Pattern(256)}, c.speed, 65535);
        module.orders.assign(c.orders, 0);
        fixtures::PlayerPtr player = fixtures::Start(module);
        EXPECT_EQ(ModPlayerDuration(player.get()), c.ms) << c.orders << " orders";
    }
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
    fixtures::PlayerPtr player = fixtures::NewPlayer();
    ASSERT_EQ(ModPlayerLoad(player.get(), path.c_str(), 0, mfFile), MOD_OK);
    EXPECT_EQ(ModPlayerDuration(player.get()), GetParam().ms);
    const int64_t frames = ModPlayerDurationFrames(player.get());
    EXPECT_EQ((frames * 1000 + 24000) / 48000, GetParam().ms) << "frames and milliseconds agree";
    ModStatus status{};
    ASSERT_EQ(ModPlayerGetStatus(player.get(), &status), MOD_OK);
    EXPECT_EQ(status.milliseconds, 0u) << "measuring leaves the song where it was";
    EXPECT_EQ(status.order, 0u);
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
