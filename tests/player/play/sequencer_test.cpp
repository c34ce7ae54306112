/*
 * Tests the sequencer: how bpm and rate give the tick length, how the order list, breaks, loops
 * and jump requests move the position, and what each kind of cell does to channel 0. The Sequencer
 * fixture loads a module into its own player and steps it with AdvanceTick, one tick per call,
 * until AdvanceTick returns false at the end of a song that does not loop. RowTicks records the
 * position of every row tick in a run of ticks. AfterRowTick plays forward only and hands back
 * channel 0 by reference, so a test asks for its rows in rising order and reads the same reference
 * again after each later call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "output/player_status.h"
#include "play/sequencer.h"
#include "playback_fixtures.h"

using namespace modplayer;
using fixtures::Position;
using fixtures::Rows;

namespace {

// At 48000 Hz a tick is 120000 / bpm samples, truncated: 120000 / 7 is 17142.86, giving 17142, and
// 120000 / 255 is 470.6, giving 470. A bpm of 0 gives the same length as a bpm of 1.
TEST(SetBpm, SamplesPerTickIs120000DivBpmAt48000Hz) {
    // Each pair is a bpm and the samples per tick it must give.
    const std::pair<uint32_t, uint32_t> cases[] = {{125, 960},  {32, 3750},  {255, 470},
                                                   {1, 120000}, {0, 120000}, {7, 17142}};
    PlayState play{};
    play.sampleRate = 48000;
    for (const auto& [bpm, frames] : cases) {
        SetBpm(play, bpm);
        EXPECT_EQ(play.samplesPerTick, frames) << bpm;
    }
}

// A tick lasts 2.5 / bpm seconds at every rate, less what the division drops.
TEST(SetBpm, TickLengthFollowsTheRate) {
    // Each case is rate * 2.5 / bpm, truncated: 22050 * 2.5 / 126 is 437.5, giving 437, and 192000
    // * 2.5 / 255 is 1882.4, giving 1882. A bpm of 0 at 96000 Hz gives 240000, the length a bpm of
    // 1 gives.
    const struct {
        uint32_t rate, bpm, samplesPerTick;
    } cases[] = {{44100, 125, 882}, {8000, 125, 160}, {22050, 126, 437}, {192000, 255, 1882}, {96000, 0, 240000}};
    PlayState play{};
    for (const auto& c : cases) {
        play.sampleRate = c.rate;
        SetBpm(play, c.bpm);
        EXPECT_EQ(play.samplesPerTick, c.samplesPerTick) << c.rate << " Hz, " << c.bpm << " BPM";
        // CurrentBpm is checked only for a nonzero bpm, since 0 gives the tick length of 1. For
        // 22050 Hz the truncated 437 must still lead back to 126.
        if (c.bpm != 0) {
            EXPECT_EQ(CurrentBpm(play), c.bpm);
        }
    }
}

// Each test loads its module into a fresh player of its own.
class Sequencer : public ::testing::Test {
protected:
    // Each call replaces the held player with a new one, so a test can load several modules in
    // turn. It returns false when loading failed or left no song.
    bool Start(const xmw::ModuleDef& module, uint32_t flags = 0) {
        player = fixtures::Start(module, flags);
        return player != nullptr && player->play.song != nullptr;
    }
    PlayState& play() { return player->play; }
    std::vector<Position> RowTicks(int ticks) { return fixtures::RowTicks(*player, ticks); }
    // Returns what AdvanceTick returns; a song that has ended gives false, and a test that ticks
    // on after that expects false again.
    bool Tick() { return AdvanceTick(player->play); }
    // Plays up to and including the row tick of `row`.
    const Channel& AfterRowTick(int row) {
        // If the row was passed already, this plays on until it comes round again or the search
        // gives up.
        TicksBeforeRow(row);
        return play().channels[0];
    }

    // Plays on until the row tick of `row` has run; returns the ticks before it.
    int TicksBeforeRow(int32_t row) {
        // The bound of a million ticks keeps a test from hanging when the row never comes or the
        // song ends; both give -1.
        for (int ticks = 0; ticks < 1000000; ++ticks) {
            // The tick counter is read before the tick runs: 0 means the coming AdvanceTick runs a
            // row tick, and after it play().row is the row that tick read. From a fresh start at
            // speed 5, ticks 0 to 4 play row 0 and the loop returns 5 on row 1's row tick.
            const bool rowTick = play().tick == 0;
            if (!Tick()) break;
            if (rowTick && play().row == row) return ticks;
        }
        return -1;
    }

    // Owned by this fixture instance, so tests never share a player.
    fixtures::PlayerPtr player;
};

// ---- Tempo ----------------------------------------------------------------

struct TempoCase {
    uint16_t speed;
    uint16_t bpm;
    // Expected samples per tick for this speed and bpm.
    uint32_t samplesPerTick;
    // Expected length of a whole row in samples, speed times the samples per tick.
    uint32_t rowFrames;
};

class SequencerTempo : public Sequencer, public ::testing::WithParamInterface<TempoCase> {};

// From a fresh start TicksBeforeRow(1) equals the speed, so the product is the row length. For
// speed 5 at 126 bpm: 120000 / 126 gives 952, and 5 * 952 = 4760.
TEST_P(SequencerTempo, TickAndRowLengthFollowSpeedAndBpm) {
    const TempoCase c = GetParam();
    ASSERT_TRUE(Start(fixtures::Module(1, {fixtures::Pattern(4)}, c.speed, c.bpm)));
    EXPECT_EQ(play().samplesPerTick, c.samplesPerTick);
    EXPECT_EQ(TicksBeforeRow(1) * play().samplesPerTick, c.rowFrames);
}

// The last case has bpm 0: 3 ticks of 120000 samples give 360000.
INSTANTIATE_TEST_SUITE_P(Cases, SequencerTempo,
                         ::testing::Values(TempoCase{5, 126, 952, 4760}, TempoCase{6, 125, 960, 5760},
                                           TempoCase{1, 255, 470, 470}, TempoCase{3, 0, 120000, 360000}));

// The 0xE3 on row 2 asks for a pattern delay of 3 rows. At speed 0 that delay repeats nothing: ten
// ticks are ten row ticks, rows 0 to 9 of order 0.
TEST_F(Sequencer, SpeedZeroMakesEveryTickARowTickEvenWithAPatternDelay) {
    xmw::PatternDef pattern = fixtures::Pattern(16);
    pattern.at(2, 0, 1) = {0, 0, 0, xm::Effect::extended, 0xE3};
    ASSERT_TRUE(Start(fixtures::Module(1, {pattern}, 0)));
    EXPECT_EQ(RowTicks(10), Rows(0, 0, 9));
}

// Two Fxx speeds sit on the same row in channels 0 and 1, tried in both orders. The larger one
// must win either way.
TEST_F(Sequencer, HigherChannelSpeedWins) {
    for (auto [low, high] : {std::pair{3, 5}, std::pair{5, 3}}) {
        xmw::PatternDef pattern = fixtures::Pattern(4);
        pattern.at(0, 0, 2) = {0, 0, 0, xm::Effect::speedOrTempo, static_cast<uint8_t>(low)};
        pattern.at(0, 1, 2) = {0, 0, 0, xm::Effect::speedOrTempo, static_cast<uint8_t>(high)};
        ASSERT_TRUE(Start(fixtures::Module(2, {pattern})));
        // One tick has already played row 0's row tick, so TicksBeforeRow(1) counts the high - 1
        // ticks left in that row.
        Tick();
        EXPECT_EQ(play().speed, high);
        EXPECT_EQ(TicksBeforeRow(1), high - 1);
    }
}

// ---- Order list -----------------------------------------------------------

struct RestartCase {
    uint16_t restartPosition;
    int32_t expectedOrder;
};

class SequencerRestart : public Sequencer, public ::testing::WithParamInterface<RestartCase> {};

// Eleven orders of one 64-row pattern play at speed 5, so 11 * 64 * 5 + 1 ticks cover all 704 rows
// and the row tick after them. Entry 703 is the last row of order 10, and the final entry shows
// where playback went on.
TEST_P(SequencerRestart, AfterTheLastRowOfTheLastOrderPlaybackRestarts) {
    xmw::ModuleDef module = fixtures::Module(4, {fixtures::Pattern(64)}, 5, 126);
    module.orders.assign(11, 0);
    module.restartPosition = GetParam().restartPosition;
    ASSERT_TRUE(Start(module));
    const std::vector<Position> rows = RowTicks(11 * 64 * 5 + 1);
    ASSERT_EQ(rows.size(), 11u * 64 + 1);
    EXPECT_EQ(rows[11 * 64 - 1], (Position{10, 63}));
    EXPECT_EQ(rows.back(), (Position{GetParam().expectedOrder, 0}));
}

// Restart positions 0 and 3 are taken as they are. Position 11, equal to the order count, and 200
// both fall back to order 0.
INSTANTIATE_TEST_SUITE_P(Cases, SequencerRestart,
                         ::testing::Values(RestartCase{0, 0}, RestartCase{3, 3}, RestartCase{11, 0},
                                           RestartCase{200, 0}));

// The song is 4 rows at speed 2, 8 ticks in all. With mfNoLoop the ninth tick fails and the
// position stays on the last row; the second run, looping, returns to order 0 row 0 on its ninth
// tick.
TEST_F(Sequencer, WithoutLoopTheLastRowIsHeardAndTheSongEndsWhereTheNextWouldStart) {
    xmw::PatternDef pattern = fixtures::Pattern(4);
    pattern.at(0, 0, 1) = {fixtures::kNoteC4, 1, 0, 0, 0};
    ASSERT_TRUE(Start(fixtures::Module(1, {pattern}, 2), mfNoLoop));
    int ticks = 0;
    while (ticks < 100 && Tick()) ++ticks;
    EXPECT_EQ(ticks, 4 * 2);
    EXPECT_EQ((Position{play().order, play().row}), (Position{0, 3}));
    EXPECT_FALSE(Tick()) << "an ended song stays ended";

    ASSERT_TRUE(Start(fixtures::Module(1, {pattern}, 2)));
    EXPECT_EQ(RowTicks(4 * 2 + 1), Rows(0, 0, 3) + Rows(0, 0, 0));
}

// Order 1 is a 64-row pattern stored empty, between two 1-row patterns at speed 2. The volume
// envelope falls from 64 to 0 over 100 ticks, so any tick it ran would show.
TEST_F(Sequencer, EmptyStoredPatternLastsItsRowsAndNotesSoundOn) {
    xmw::PatternDef first = fixtures::Pattern(1);
    first.at(0, 0, 1) = {fixtures::kNoteC4, 1, 0, 0, 0};
    xmw::PatternDef empty = fixtures::Pattern(64);
    empty.storeEmpty = true;
    xmw::ModuleDef module = fixtures::Module(1, {first, empty, fixtures::Pattern(1)}, 2);
    module.instruments[0].volumeEnvelope = {{{0, 64}, {100, 0}}, std::nullopt, 0, 0, 0, xm::envelopeOn};
    ASSERT_TRUE(Start(module));
    // These two ticks are the 1-row pattern of order 0. The note of instrument 1 is now sounding.
    Tick();
    Tick();
    // Copies of the channel and its voice, taken before the empty pattern, to compare with.
    const Channel before = play().channels[0];
    const Voice voiceBefore = *before.voice;
    // 128 ticks are exactly the 64 rows of the empty order at speed 2.
    EXPECT_EQ(RowTicks(64 * 2), Rows(1, 0, 63));
    // A reference, so the last check below sees the state after order 2's row tick.
    const Channel& after = play().channels[0];
    EXPECT_EQ(after.voice, before.voice);
    EXPECT_EQ(after.voice->sample, voiceBefore.sample);
    EXPECT_NE(after.voice->sample, nullptr);
    EXPECT_EQ(after.voice->volume, voiceBefore.volume);
    EXPECT_GT(voiceBefore.volume, 0u);
    EXPECT_EQ(after.runs.volumeEnvelope.tick, before.runs.volumeEnvelope.tick) << "no envelope progress";
    // Leaving the empty pattern moves the envelope on by exactly one tick.
    EXPECT_EQ(RowTicks(1), Rows(2, 0, 0));
    EXPECT_EQ(after.runs.volumeEnvelope.tick, before.runs.volumeEnvelope.tick + 1);
}

struct EmptyRowsCase {
    uint16_t rows;
    size_t rowsPlayed;
};

class SequencerEmptyPatternRows : public Sequencer, public ::testing::WithParamInterface<EmptyRowsCase> {};

// The row test compares as signed 16-bit values.
TEST_P(SequencerEmptyPatternRows, RowCountComparedAsSigned16Bit) {
    // Row counts of 32768 and 40000 wrap below zero as signed 16-bit values and, like 0, play a
    // single row; 64 and 300 play all their rows.
    xmw::PatternDef empty = fixtures::Pattern(GetParam().rows);
    empty.storeEmpty = true;
    ASSERT_TRUE(Start(fixtures::Module(1, {empty, fixtures::Pattern(1)}, 1)));
    // At speed 1 every tick is a row tick, so rowsPlayed + 1 ticks end on the first row of order
    // 1.
    const std::vector<Position> rows = RowTicks(static_cast<int>(GetParam().rowsPlayed) + 1);
    ASSERT_EQ(rows.size(), GetParam().rowsPlayed + 1);
    EXPECT_EQ(rows.back(), (Position{1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SequencerEmptyPatternRows,
                         ::testing::Values(EmptyRowsCase{64, 64}, EmptyRowsCase{0, 1}, EmptyRowsCase{32768, 1},
                                           EmptyRowsCase{40000, 1}, EmptyRowsCase{300, 300}));

// ---- Rows beyond the pattern ------------------------------------------------

struct BeyondCase {
    const char* name;
    xmw::ModuleDef module;
    uint32_t flags;
    Position from;
    // Where the row tick after `from` lands.
    std::optional<Position> next;  // none: the song ends there
};

// A break on row 1 of order 0 leads into a 32-row pattern at speed 1. Its parameter is read as two
// decimal digits, so 0x31 names row 31, while 0x32 names row 32, one past the end.
xmw::ModuleDef BreakInto32Rows(uint8_t breakParam) {
    xmw::PatternDef first = fixtures::Pattern(64);
    first.at(1, 0, 2) = {0, 0, 0, xm::Effect::patternBreak, breakParam};
    return fixtures::Module(2, {first, fixtures::Pattern(32), fixtures::Pattern(16)}, 1);
}

// The loop start is set on row 40 of a 64-row pattern; the loop in the
// 32-row pattern after it names that row.
xmw::ModuleDef LoopFromLongerPattern(int orders, uint16_t restart) {
    xmw::PatternDef first = fixtures::Pattern(64);
    first.at(40, 1, 2) = {0, 0, 0, xm::Effect::extended, 0x60};
    xmw::PatternDef second = fixtures::Pattern(32);
    second.at(5, 1, 2) = {0, 0, 0, xm::Effect::extended, 0x61};
    std::vector<xmw::PatternDef> patterns{first, second};
    if (orders == 3) patterns.push_back(fixtures::Pattern(16));
    xmw::ModuleDef module = fixtures::Module(2, patterns, 1);
    module.restartPosition = restart;
    return module;
}

// On row 3 of order 1 a jump to order 1 and a break to row 70 of the 32-row pattern sit in the
// same row.
xmw::ModuleDef JumpAndBreakBeyond() {
    xmw::PatternDef second = fixtures::Pattern(32);
    second.at(3, 0, 2) = {0, 0, 0, xm::Effect::positionJump, 1};
    second.at(3, 1, 2) = {0, 0, 0, xm::Effect::patternBreak, 0x70};
    return fixtures::Module(2, {fixtures::Pattern(4), second, fixtures::Pattern(16)}, 1);
}

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const BeyondCase& c, std::ostream* out) { *out << c.name; }

class SequencerRowsBeyond : public Sequencer, public ::testing::WithParamInterface<BeyondCase> {};

// A break into a shorter pattern starts it at row 0; a loop back to a row
// this pattern does not have ends the pattern. Both as the reference players
// do it.
TEST_P(SequencerRowsBeyond, AreNeverReadAndMoveOnAsReferencePlayersDo) {
    // At speed 1, 400 ticks are 400 row ticks, more than any case needs to pass its `from` row.
    const BeyondCase& c = GetParam();
    ASSERT_TRUE(Start(c.module, c.flags));
    const std::vector<Position> rows = RowTicks(400);
    // The first row tick at `from` is the one checked.
    const auto at = std::find(rows.begin(), rows.end(), c.from);
    ASSERT_NE(at, rows.end());
    if (c.next) {
        ASSERT_NE(at + 1, rows.end());
        EXPECT_EQ(*(at + 1), *c.next);
    } else {
        // With no next position, `from` must be the last row tick recorded, and the song must stay
        // ended.
        EXPECT_EQ(at + 1, rows.end());
        EXPECT_FALSE(Tick());
    }
}

// With two orders a loop past the pattern's end goes to the restart position, 0 or 1, and a song
// played with mfNoLoop ends there instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, SequencerRowsBeyond,
    ::testing::Values(BeyondCase{"BreakBeyond", BreakInto32Rows(0x70), 0, {0, 1}, Position{1, 0}},
                      BeyondCase{"BreakToRowCount", BreakInto32Rows(0x32), 0, {0, 1}, Position{1, 0}},
                      BeyondCase{"BreakToLastRow", BreakInto32Rows(0x31), 0, {0, 1}, Position{1, 31}},
                      BeyondCase{"BreakNibblesPastNine", BreakInto32Rows(0xFF), 0, {0, 1}, Position{1, 0}},
                      BeyondCase{"JumpAndBreakBeyond", JumpAndBreakBeyond(), 0, {1, 3}, Position{1, 0}},
                      BeyondCase{"LoopBeyond", LoopFromLongerPattern(3, 0), 0, {1, 5}, Position{2, 0}},
                      BeyondCase{"LoopBeyondInLastOrder", LoopFromLongerPattern(2, 0), 0, {1, 5}, Position{0, 0}},
                      BeyondCase{"LoopBeyondRestarts", LoopFromLongerPattern(2, 1), 0, {1, 5}, Position{1, 0}},
                      BeyondCase{
                          "LoopBeyondEndsNoLoopSong", LoopFromLongerPattern(2, 0), mfNoLoop, {1, 5}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A jump seen on one row must not keep a break on a later row from moving
// to the next order position.
TEST_F(Sequencer, PositionJumpCountsForItsOwnRowOnly) {
    // Row 0 jumps to order 1 and breaks to row 1, so order 1 starts at row 1. There a break alone
    // on row 1 moves to order 2, row 2. Speed 1.
    xmw::PatternDef first = fixtures::Pattern(4);
    first.at(0, 0, 2) = {0, 0, 0, xm::Effect::positionJump, 1};
    first.at(0, 1, 2) = {0, 0, 0, xm::Effect::patternBreak, 0x01};
    xmw::PatternDef second = fixtures::Pattern(4);
    second.at(1, 1, 2) = {0, 0, 0, xm::Effect::patternBreak, 0x02};
    ASSERT_TRUE(Start(fixtures::Module(2, {first, second, fixtures::Pattern(4)}, 1)));
    EXPECT_EQ(RowTicks(4), (std::vector<Position>{{0, 0}, {1, 1}, {2, 2}, {2, 3}}));
}

// ---- Jump requests ----------------------------------------------------------

struct JumpCase {
    uint32_t argument;
    int32_t order;
};

class SequencerJump : public Sequencer, public ::testing::WithParamInterface<JumpCase> {};

// Five 8-row patterns play at speed 2. After one tick the next tick is a row tick, which takes the
// request. 65539 is 0x10003, whose low 16 bits give order 3; 5 and 0xFFFF name no order, so
// playback goes to order 0.
TEST_P(SequencerJump, TakesTheLow16BitsAndFallsBackToOrderZero) {
    std::vector<xmw::PatternDef> patterns(5, fixtures::Pattern(8));
    ASSERT_TRUE(Start(fixtures::Module(1, patterns, 2)));
    Tick();
    RequestJump(play(), GetParam().argument);
    EXPECT_EQ(RowTicks(2), (std::vector<Position>{{GetParam().order, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SequencerJump,
                         ::testing::Values(JumpCase{3, 3}, JumpCase{4, 4}, JumpCase{5, 0}, JumpCase{65539, 3},
                                           JumpCase{0xFFFFFFFF, 0}));

TEST_F(Sequencer, JumpDuringAPatternDelayTakesEffectAfterTheDelayedRow) {
    xmw::PatternDef first = fixtures::Pattern(4);
    // Pattern delay 2 at speed 3 makes row 0 last 3 + 2 * 3 = 9 ticks.
    first.at(0, 0, 1) = {0, 0, 0, xm::Effect::extended, 0xE2};  // 2 x speed 3 extra ticks: 9 in all
    ASSERT_TRUE(Start(fixtures::Module(1, {first, fixtures::Pattern(4), fixtures::Pattern(4)}, 3)));
    // The jump is asked for on tick 3 of the 9.
    for (int i = 0; i < 3; ++i) Tick();
    RequestJump(play(), 2);
    // The six ticks left in the delayed row hold no row tick; the next tick is order 2's.
    EXPECT_TRUE(RowTicks(6).empty());
    EXPECT_EQ(RowTicks(1), (std::vector<Position>{{2, 0}}));
}

TEST_F(Sequencer, JumpRequestedBeforeALoadIsForgotten) {
    // A new player with nothing loaded yet takes the request.
    player = fixtures::NewPlayer();
    RequestJump(play(), 1);
    const std::vector<uint8_t> bytes = xmw::WriteXm(
        fixtures::Module(1, {fixtures::Pattern(4), fixtures::Pattern(4)}, 1));
    // The module is loaded from memory and must start at order 0, row 0, as if no jump had been
    // asked for.
    ASSERT_EQ(ModPlayerLoad(player.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory), MOD_OK);
    EXPECT_EQ(RowTicks(2), Rows(0, 0, 1));
}

TEST_F(Sequencer, JumpRequestRevivesAnEndingNoLoopSong) {
    // A song played with mfNoLoop, two 2-row orders at speed 1: four row ticks bring it to its
    // last row.
    ASSERT_TRUE(Start(fixtures::Module(1, {fixtures::Pattern(2), fixtures::Pattern(2)}, 1), mfNoLoop));
    EXPECT_EQ(RowTicks(4), Rows(0, 0, 1) + Rows(1, 0, 1));
    // Instead of ending, the song goes on at order 0.
    RequestJump(play(), 0);
    EXPECT_EQ(RowTicks(1), Rows(0, 0, 0));
}

// ---- What a cell does to its channel ---------------------------------------

constexpr uint8_t kNoteE4 = fixtures::kNoteC4 + 4;

// Instrument 1: volume 40, panning 100, fadeout 200 per tick; instrument 2:
// volume 20, panning 200. Speed 2.
xmw::ModuleDef CellModule(std::vector<xmw::Cell> rows, bool volumeEnvelope = false) {
    // One row more than the cells, so the last cell row is always followed by an empty row.
    xmw::PatternDef pattern = fixtures::Pattern(static_cast<uint16_t>(rows.size() + 1));
    for (std::size_t r = 0; r < rows.size(); ++r) pattern.at(static_cast<int>(r), 0, 1) = rows[r];
    xmw::ModuleDef module = fixtures::Module(1, {pattern}, 2);
    module.instruments[0] = fixtures::SquareInstrument(40, 100);
    module.instruments[0].fadeout = 100;
    // A flat envelope at level 64 for 100 ticks, so only where it starts and how far it ran
    // matter.
    if (volumeEnvelope)
        module.instruments[0].volumeEnvelope = {{{0, 64}, {100, 64}}, std::nullopt, 0, 0, 0, xm::envelopeOn};
    module.instruments.push_back(fixtures::SquareInstrument(20, 200));
    return module;
}

// Row 0's volume column 0x1A gives volume 10. Row 1 holds only instrument 1, which brings back
// volume 40, panning 100, envelope level 64 and a full fadeout of 65536.
TEST_F(Sequencer, InstrumentWithoutNoteResetsVolumePanningAndEnvelopesWithoutRestart) {
    ASSERT_TRUE(Start(CellModule({{fixtures::kNoteC4, 1, 0x1A, 0, 0}, {0, 1, 0, 0, 0}}, true)));
    const Channel& channel = AfterRowTick(0);
    EXPECT_EQ(channel.volume, 10);
    const Voice* voice = channel.voice;
    AfterRowTick(1);
    EXPECT_EQ(channel.volume, 40);
    EXPECT_EQ(channel.panning, 100);
    EXPECT_EQ(channel.volumeEnvelope.level, 64);
    EXPECT_EQ(channel.fadeoutVolume, 65536);
    // Restarted on row 1's row tick and stepped once on it, so the envelope tick reads 1.
    EXPECT_EQ(channel.runs.volumeEnvelope.tick, 1) << "envelope restarted";
    EXPECT_EQ(channel.updateFlags & kUpdateTrigger, 0);
    EXPECT_EQ(channel.voice, voice);
}

// Row 0 sets volume 0x20; row 1 plays E4 without an instrument number. The note starts at 0x20,
// not at the instrument's 40.
TEST_F(Sequencer, NoteWithoutInstrumentRestartsAtTheCurrentVolume) {
    ASSERT_TRUE(Start(CellModule({{fixtures::kNoteC4, 1, 0, xm::Effect::setVolume, 0x20}, {kNoteE4, 0, 0, 0, 0}})));
    const Channel& channel = AfterRowTick(1);
    EXPECT_NE(channel.updateFlags & kUpdateTrigger, 0);
    EXPECT_EQ(channel.volume, 0x20);
    EXPECT_EQ(channel.noteIndex, kNoteE4 - 1);
    // The period is 7680 - 64 per note index: E4 is four notes above C4, so its period is 256
    // below C4's.
    EXPECT_EQ(channel.period, 7680 - 64 * (kNoteE4 - 1));
}

// A note whose note + relative note is 0 starts its sample at the period the
// channel has (libopenmpt plays it far below; the fixture NoteRange
// LandingOnZeroKeepsThePeriodOfTheNoteBefore is pending for that); one that
// lands below 0 or at 120 and above is ignored, and the instrument number
// beside it acts alone.
TEST_F(Sequencer, NoteLandingOnZeroKeepsThePeriodAndOneOutOfRangeIsIgnored) {
    // Instrument 2's sample has a relative note of -2. Row 1's note 1 falls below 0 and row 2's
    // note 2 lands on 0.
    xmw::ModuleDef module = CellModule({{fixtures::kNoteC4, 1, 0x1A, 0, 0}, {1, 2, 0, 0, 0}, {2, 2, 0, 0, 0}});
    module.instruments[1].samples[0].relativeNote = -2;
    ASSERT_TRUE(Start(module));
    const Channel& channel = AfterRowTick(0);
    const int32_t period = channel.period;
    AfterRowTick(1);
    EXPECT_EQ(channel.instrumentIndex, 0) << "note 1 - 2 lands below 0: ignored";
    EXPECT_EQ(channel.volume, 40) << "the instrument number alone reloads the volume";
    EXPECT_EQ(channel.updateFlags & kUpdateTrigger, 0);
    AfterRowTick(2);
    EXPECT_EQ(channel.instrumentIndex, 1) << "note 2 - 2 lands on 0: played";
    EXPECT_NE(channel.updateFlags & kUpdateTrigger, 0);
    EXPECT_EQ(channel.period, period);
}

// E5x beside a note tunes that note to x * 16 - 128; the next note takes the
// sample's own finetune again, and E5x without a note does nothing. Pinned
// against libopenmpt by the fixture FinetuneCommandTunesOnlyTheNoteBesideIt.
TEST_F(Sequencer, SetFinetuneTunesOnlyTheNoteBesideIt) {
    // Each E5x gives a finetune of x * 16 - 128, and the period moves by half of it against the
    // direction: E50 gives -128 and 64 more, E58 gives 0, E5F gives 112 and 56 less.
    const int32_t c4 = 7680 - 64 * (fixtures::kNoteC4 - 1);
    const uint8_t note = fixtures::kNoteC4;
    // Row 1 plays the note with no E5x, so it takes the sample's finetune 0. Row 4 has an E50 but
    // no note, so 112 stays.
    const std::vector<xmw::Cell> cells = {{note, 1, 0, 0x0E, 0x50},
                                          {note, 0, 0, 0, 0},
                                          {note, 0, 0, 0x0E, 0x58},
                                          {note, 0, 0, 0x0E, 0x5F},
                                          {0, 0, 0, 0x0E, 0x50}};
    const std::vector<std::pair<int8_t, int32_t>> expected = {
        {-128, c4 + 64}, {0, c4}, {0, c4}, {112, c4 - 56}, {112, c4 - 56}};
    ASSERT_TRUE(Start(CellModule(cells)));
    for (int row = 0; row < 5; ++row) {
        const Channel& channel = AfterRowTick(row);
        EXPECT_EQ(channel.finetune, expected[row].first) << "row " << row;
        EXPECT_EQ(channel.period, expected[row].second) << "row " << row;
    }
    // The sample's own finetune is never changed by the command.
    EXPECT_EQ(player->song.instruments[0].samples[0]->finetune, 0);
}

// A note beside a tone portamento is aimed at with the finetune of the note
// that sounds (here an E50's), and an E5x beside it changes nothing. Pinned
// by the pitch fixtures FinetuneCommandBesideATonePortamentoNoteDoesNothing
// and TonePortamentoTargetTakesTheFinetuneOfTheSoundingNote.
TEST_F(Sequencer, TonePortamentoTargetTakesTheSoundingFinetune) {
    // A finetune of -128 moves the period up by 64, one note index lower.
    const uint8_t c4 = fixtures::kNoteC4, c5 = fixtures::kNoteC4 + 12;
    const int32_t semitoneDown = 64;
    // Row 0 sets finetune -128 by E50. Row 1 aims a tone portamento at C5, and row 2 aims one at
    // E4 through the volume column's 0xF8, with an E5F beside it.
    ASSERT_TRUE(Start(CellModule({{c4, 1, 0, 0x0E, 0x50}, {c5, 0, 0, 0x03, 0x08}, {kNoteE4, 0, 0xF8, 0x0E, 0x5F}})));
    const Channel& channel = AfterRowTick(1);
    EXPECT_EQ(channel.portamento.target, 7680 - 64 * (c5 - 1) + semitoneDown);
    EXPECT_EQ(channel.finetune, -128);
    AfterRowTick(2);
    EXPECT_EQ(channel.portamento.target, 7680 - 64 * (kNoteE4 - 1) + semitoneDown);
    EXPECT_EQ(channel.finetune, -128);
}

// Only a note beside a tone portamento sets its target: plain notes leave it,
// and a portamento cell without a note slides on to it (the fixture
// TonePortamentoKeepsItsTargetAcrossPlainNotes).
TEST_F(Sequencer, OnlyANoteBesideATonePortamentoSetsItsTarget) {
    // No tone portamento has run on row 0, so its target is still 0.
    const uint8_t c4 = fixtures::kNoteC4, c5 = fixtures::kNoteC4 + 12;
    const int32_t c5Period = 7680 - 64 * (c5 - 1);
    ASSERT_TRUE(
        Start(CellModule({{c4, 1, 0, 0, 0}, {c5, 0, 0, 0x03, 0x08}, {kNoteE4, 0, 0, 0, 0}, {0, 0, 0, 0x03, 0x00}})));
    EXPECT_EQ(AfterRowTick(0).portamento.target, 0);
    EXPECT_EQ(AfterRowTick(1).portamento.target, c5Period);
    EXPECT_EQ(AfterRowTick(2).portamento.target, c5Period);
    EXPECT_EQ(AfterRowTick(3).portamento.target, c5Period);
}

// Row 1 releases C4, which has the volume envelope, and row 2 plays E4 without an instrument
// number. The note restarts but stays released.
TEST_F(Sequencer, NoteWithoutInstrumentLeavesAReleasedNoteFading) {
    ASSERT_TRUE(Start(
        CellModule({{fixtures::kNoteC4, 1, 0, 0, 0}, {fixtures::kKeyOff, 0, 0, 0, 0}, {kNoteE4, 0, 0, 0, 0}}, true)));
    const Channel& channel = AfterRowTick(2);
    EXPECT_NE(channel.updateFlags & kUpdateTrigger, 0);
    EXPECT_EQ(channel.runs.keyOff, 1);
    // The fade took three steps of 200: row 1's row tick, its second tick and row 2's row tick.
    EXPECT_EQ(channel.fadeoutVolume, 65536 - 3 * 200);
}

// Without a volume envelope the release silences the channel's volume, and
// the instrument number then reloads it: the note sounds on, released and
// fading.
TEST_F(Sequencer, KeyOffBesideAnInstrumentReleasesAndReloadsTheVolume) {
    // No volume envelope here. The released note takes volume 40 from instrument 1 and has faded
    // one step, that of the row tick.
    ASSERT_TRUE(Start(CellModule({{fixtures::kNoteC4, 1, 0x1A, 0, 0}, {fixtures::kKeyOff, 1, 0, 0, 0}})));
    const Channel& channel = AfterRowTick(1);
    EXPECT_EQ(channel.volume, 40);
    EXPECT_EQ(channel.runs.keyOff, 1);
    EXPECT_EQ(channel.fadeoutVolume, 65536 - 200);
}

// With a volume envelope the envelopes are not restarted and the fadeout runs
// on: only the volume and panning come back.
TEST_F(Sequencer, KeyOffBesideAnInstrumentKeepsTheEnvelopeAndFadeout) {
    // Row 1 releases C4; row 2 has another key-off with instrument 1 and volume column 0x15, which
    // gives volume 5.
    ASSERT_TRUE(Start(CellModule(
        {{fixtures::kNoteC4, 1, 0x1A, 0, 0}, {fixtures::kKeyOff, 0, 0, 0, 0}, {fixtures::kKeyOff, 1, 0x15, 0, 0}},
        true)));
    const Channel& channel = AfterRowTick(2);
    EXPECT_EQ(channel.volume, 5);
    EXPECT_EQ(channel.panning, 100);
    EXPECT_EQ(channel.runs.keyOff, 1);
    // The envelope has run one step on each of the five row ticks and ticks from row 0 to row 2's
    // row tick.
    EXPECT_EQ(channel.runs.volumeEnvelope.tick, 5) << "the envelope runs on";
    EXPECT_EQ(channel.fadeoutVolume, 65536 - 3 * 200);
}

// Row 2's volume column 0x30 gives volume 0x20. Row 3's setVolume 0x10 beside a key-off is set
// after the release.
TEST_F(Sequencer, KeyOffWithoutVolumeEnvelopeSilencesTheVolumeUntilOneIsSet) {
    ASSERT_TRUE(Start(CellModule({{fixtures::kNoteC4, 1, 0, 0, 0},
                                  {fixtures::kKeyOff, 0, 0, 0, 0},
                                  {0, 0, 0x30, 0, 0},
                                  {fixtures::kKeyOff, 0, 0, xm::Effect::setVolume, 0x10}})));
    const Channel& channel = AfterRowTick(1);
    // Without an envelope the release zeroes the channel's volume; the envelope level stays 64.
    EXPECT_EQ(channel.volume, 0);
    EXPECT_EQ(channel.volumeEnvelope.level, 64);
    AfterRowTick(2);
    EXPECT_EQ(channel.volume, 0x20);
    EXPECT_EQ(channel.runs.keyOff, 1);
    AfterRowTick(3);
    EXPECT_EQ(channel.volume, 0x10);
}

// Each parameter is a note value of 97 or above.
class SequencerKeyOffNotes : public Sequencer, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(SequencerKeyOffNotes, ReleaseTheNote) {
    // Every note value in the list must act as a key-off: the note is released and not restarted,
    // and its note index stays C4's.
    ASSERT_TRUE(Start(CellModule({{fixtures::kNoteC4, 1, 0, 0, 0}, {GetParam(), 0, 0, 0, 0}})));
    const Channel& channel = AfterRowTick(1);
    EXPECT_EQ(channel.runs.keyOff, 1);
    EXPECT_EQ(channel.noteIndex, fixtures::kNoteC4 - 1);
    EXPECT_EQ(channel.updateFlags & kUpdateTrigger, 0);
}

INSTANTIATE_TEST_SUITE_P(Notes, SequencerKeyOffNotes, ::testing::Values(97, 98, 150, 255));

// K00 releases on the row tick and drops the note of its cell; Kxx releases
// on tick xx of the row, never when that is past the row (speed 2 here).
struct KeyOffEffectCase {
    xmw::Cell cell;
    // The tick of the row on which keyOff is first seen.
    int releaseTick;  // -1: never
};

class SequencerKeyOffEffect : public Sequencer, public ::testing::WithParamInterface<KeyOffEffectCase> {};

// Speed 2, so only tick 1 follows the row tick. K01 releases there, while K02 and K37 never
// release.
TEST_P(SequencerKeyOffEffect, ReleasesOnItsTick) {
    const KeyOffEffectCase c = GetParam();
    ASSERT_TRUE(Start(CellModule({{fixtures::kNoteC4, 1, 0, 0, 0}, c.cell})));
    const Channel& channel = AfterRowTick(1);
    EXPECT_EQ(channel.noteIndex, fixtures::kNoteC4 - 1) << "the cell's note is not played";
    EXPECT_EQ(channel.updateFlags & kUpdateTrigger, 0);
    // 0 when the row tick itself released the note.
    int released = channel.runs.keyOff ? 0 : -1;
    for (int tick = 1; tick < 2 && released < 0; ++tick) {
        Tick();
        if (channel.runs.keyOff) released = tick;
    }
    EXPECT_EQ(released, c.releaseTick);
}

INSTANTIATE_TEST_SUITE_P(Cells, SequencerKeyOffEffect,
                         ::testing::Values(KeyOffEffectCase{{0, 0, 0, xm::Effect::keyOff, 0x00}, 0},
                                           KeyOffEffectCase{{kNoteE4, 0, 0, xm::Effect::keyOff, 0x00}, 0},
                                           KeyOffEffectCase{{0, 0, 0, xm::Effect::keyOff, 0x01}, 1},
                                           KeyOffEffectCase{{0, 0, 0, xm::Effect::keyOff, 0x02}, -1},
                                           KeyOffEffectCase{{0, 0, 0, xm::Effect::keyOff, 0x37}, -1}));

// An instrument number without a note resets the instrument playing and is
// taken over by the next note.
TEST_F(Sequencer, InstrumentAloneResetsTheInstrumentPlayingAndTheNextNoteTakesIt) {
    // Row 1 holds only instrument 2, which brings back volume 40 and panning 100, instrument 1's
    // values, and keeps index 0. Row 2's E4 without an instrument number then switches to
    // instrument 2 but keeps the volume, and row 3's instrument 2 alone gives its 20 and 200.
    ASSERT_TRUE(Start(
        CellModule({{fixtures::kNoteC4, 1, 0x1A, 0, 0}, {0, 2, 0, 0, 0}, {kNoteE4, 0, 0, 0, 0}, {0, 2, 0, 0, 0}})));
    const Channel& channel = AfterRowTick(1);
    EXPECT_EQ(channel.instrumentIndex, 0);
    EXPECT_EQ(channel.volume, 40);
    EXPECT_EQ(channel.panning, 100);
    AfterRowTick(2);
    EXPECT_EQ(channel.instrumentIndex, 1);
    EXPECT_EQ(channel.volume, 40) << "a note alone keeps the volume";
    AfterRowTick(3);
    EXPECT_EQ(channel.volume, 20);
    EXPECT_EQ(channel.panning, 200);
}

// ---- Note delay -------------------------------------------------------------

// Speed 4: the delayed cell of row 1 waits for tick y while the old note runs
// on, its envelope too.
struct NoteDelayCase {
    xmw::Cell cell;
    // The tick of row 1 on which the cell starts the note.
    int startTick;  // -1: never
};

class SequencerNoteDelay : public Sequencer, public ::testing::WithParamInterface<NoteDelayCase> {};

// The envelope tick reads 5 at row 1's row tick after row 0's four ticks, and rises by one each
// tick. From the start it reads 1 and counts up again: ED2 gives 5, 6, 1, 2.
TEST_P(SequencerNoteDelay, StartsTheCellOnItsTick) {
    const NoteDelayCase c = GetParam();
    xmw::ModuleDef module = CellModule({{fixtures::kNoteC4, 1, 0x1A, 0, 0}, c.cell}, true);
    module.speed = 4;
    ASSERT_TRUE(Start(module));
    const Channel& channel = AfterRowTick(1);
    int started = -1;
    // Tick 0 is the row tick that AfterRowTick has already run.
    for (int tick = 0; tick < 4; ++tick) {
        if (tick > 0) Tick();
        if (channel.updateFlags & kUpdateTrigger) started = tick;
        EXPECT_EQ(channel.runs.volumeEnvelope.tick, started < 0 ? 5 + tick : tick - started + 1) << "tick " << tick;
    }
    EXPECT_EQ(started, c.startTick);
}

// The second case has no instrument number and volume column 0xF3 beside ED3. ED4 at speed 4 names
// a tick the row never reaches, so nothing starts.
INSTANTIATE_TEST_SUITE_P(Cells, SequencerNoteDelay,
                         ::testing::Values(NoteDelayCase{{kNoteE4, 1, 0, xm::Effect::extended, 0xD2}, 2},
                                           NoteDelayCase{{kNoteE4, 0, 0xF3, xm::Effect::extended, 0xD3}, 3},
                                           NoteDelayCase{{kNoteE4, 1, 0, xm::Effect::extended, 0xD4}, -1}));

// ED0 starts the note on the row tick with instrument 1's volume 40, replacing the 10 from row 0.
TEST_F(Sequencer, NoteDelayZeroPlaysTheCellOnTheRowTick) {
    ASSERT_TRUE(Start(CellModule({{fixtures::kNoteC4, 1, 0x1A, 0, 0}, {kNoteE4, 1, 0, xm::Effect::extended, 0xD0}})));
    const Channel& channel = AfterRowTick(1);
    EXPECT_NE(channel.updateFlags & kUpdateTrigger, 0);
    EXPECT_EQ(channel.volume, 40);
}

// Without an instrument number the volume stays; of the volume column only a
// volume or a panning is set.
TEST_F(Sequencer, DelayedNoteTakesOnlyAVolumeOrAPanningFromTheVolumeColumn) {
    // Each of rows 1 to 3 holds E4 with ED1 and a different volume column. The 0x85 leaves volume
    // 10, 0x30 gives 0x20 and 0xC4 gives panning 0x40, each read on tick 1.
    ASSERT_TRUE(Start(CellModule({{fixtures::kNoteC4, 1, 0x1A, 0, 0},
                                  {kNoteE4, 0, 0x85, xm::Effect::extended, 0xD1},
                                  {kNoteE4, 0, 0x30, xm::Effect::extended, 0xD1},
                                  {kNoteE4, 0, 0xC4, xm::Effect::extended, 0xD1}})));
    const Channel& channel = AfterRowTick(1);
    Tick();
    EXPECT_EQ(channel.volume, 10);
    AfterRowTick(2);
    Tick();
    EXPECT_EQ(channel.volume, 0x20);
    AfterRowTick(3);
    Tick();
    EXPECT_EQ(channel.panning, 0x40);
}

// A delayed key-off releases and restarts the envelopes, which presses the
// key again.
TEST_F(Sequencer, DelayedKeyOffReloadsTheVolumeAndRestartsTheEnvelopes) {
    // Row 1's key-off comes on tick 1 through ED1. That tick brings back volume 40, clears the
    // release and sets the envelope back to tick 1, with no restart of the note.
    ASSERT_TRUE(Start(
        CellModule({{fixtures::kNoteC4, 1, 0x1A, 0, 0}, {fixtures::kKeyOff, 0, 0, xm::Effect::extended, 0xD1}}, true)));
    const Channel& channel = AfterRowTick(1);
    EXPECT_EQ(channel.volume, 10);
    Tick();
    EXPECT_EQ(channel.volume, 40);
    EXPECT_EQ(channel.runs.keyOff, 0);
    EXPECT_EQ(channel.runs.volumeEnvelope.tick, 1);
    EXPECT_EQ(channel.updateFlags & kUpdateTrigger, 0);
}

// Channel 0 plays C4 with ED1, and channel 1's EE2 repeats row 0 twice more at speed 3. Over the 9
// ticks the note starts on tick 1 of each pass: 1, 4 and 7.
TEST_F(Sequencer, DelayedNotePlaysInEveryRepetitionOfAPatternDelay) {
    xmw::PatternDef pattern = fixtures::Pattern(2);
    pattern.at(0, 0, 2) = {fixtures::kNoteC4, 1, 0, xm::Effect::extended, 0xD1};
    pattern.at(0, 1, 2) = {0, 0, 0, xm::Effect::extended, 0xE2};
    ASSERT_TRUE(Start(fixtures::Module(2, {pattern}, 3)));
    std::vector<int> starts;
    for (int tick = 0; tick < 9; ++tick) {
        Tick();
        if (play().channels[0].updateFlags & kUpdateTrigger) starts.push_back(tick);
    }
    EXPECT_EQ(starts, (std::vector<int>{1, 4, 7}));
}

class SequencerTonePortaCell : public Sequencer, public ::testing::WithParamInterface<xmw::Cell> {};

// Each cell gets E4 and instrument 2 beside a tone portamento. It keeps instrument index 0, C4's
// note index, period and voice, and takes volume 40 and panning 100 from instrument 1. Only
// notePeriod and the portamento target become E4's.
TEST_P(SequencerTonePortaCell, KeepsTheOldSampleButTakesItsVolumeAndPanning) {
    xmw::Cell porta = GetParam();
    porta.note = kNoteE4;
    porta.instrument = 2;
    ASSERT_TRUE(Start(CellModule({{fixtures::kNoteC4, 1, 0x1A, 0, 0}, porta})));
    const Channel& channel = AfterRowTick(0);
    const Voice* voice = channel.voice;
    AfterRowTick(1);
    EXPECT_EQ(channel.instrumentIndex, 0);
    EXPECT_EQ(channel.noteIndex, fixtures::kNoteC4 - 1);
    EXPECT_EQ(channel.volume, 40);
    EXPECT_EQ(channel.panning, 100);
    EXPECT_EQ(channel.notePeriod, 7680 - 64 * (kNoteE4 - 1));
    EXPECT_EQ(channel.period, 7680 - 64 * (fixtures::kNoteC4 - 1));
    EXPECT_EQ(channel.portamento.target, channel.notePeriod);
    EXPECT_EQ(channel.updateFlags & kUpdateTrigger, 0);
    EXPECT_EQ(channel.voice, voice);
}

// Effects 3 and 5, the volume column's 0xF2, and the volume column's 0xFF beside a volume slide.
INSTANTIATE_TEST_SUITE_P(Cells, SequencerTonePortaCell,
                         ::testing::Values(xmw::Cell{0, 0, 0, xm::Effect::tonePortamento, 0x10},
                                           xmw::Cell{0, 0, 0, xm::Effect::tonePortamentoVolumeSlide, 0x00},
                                           xmw::Cell{0, 0, 0xF2, 0, 0},
                                           xmw::Cell{0, 0, 0xFF, xm::Effect::volumeSlide, 0x01}));

// Instrument 130 exists but lies above 128. The channel keeps index 0, and its volume 0x20 goes
// back to instrument 1's 40 with panning 100.
TEST_F(Sequencer, InstrumentNumberAbove128ResetsButIsNotTaken) {
    xmw::ModuleDef module = CellModule({{fixtures::kNoteC4, 1, 0, xm::Effect::setVolume, 0x20}, {0, 130, 0, 0, 0}});
    module.instruments.resize(130);  // instruments 3 to 130 without samples
    ASSERT_TRUE(Start(module));
    const Channel& channel = AfterRowTick(0);
    EXPECT_EQ(channel.volume, 0x20);
    AfterRowTick(1);
    EXPECT_EQ(channel.instrumentIndex, 0);
    EXPECT_EQ(channel.volume, 40);
    EXPECT_EQ(channel.panning, 100);
}

// The offset tremolo gave on the last tick stays over the row tick of a row
// that goes on with tremolo, and ends with a row without it; the volume
// itself never takes it up.
TEST_F(Sequencer, TremoloOffsetStaysOverTheRowTickWhileTremoloGoesOn) {
    // Tried once with no effect on row 1 and once with tremolo, speed 4 being set by hand before
    // the first tick.
    for (uint8_t nextEffect : {uint8_t{0}, uint8_t{xm::Effect::tremolo}}) {
        ASSERT_TRUE(
            Start(CellModule({{fixtures::kNoteC4, 1, 0, xm::Effect::tremolo, 0x4F}, {0, 0, 0, nextEffect, 0x4F}})));
        play().speed = 4;
        const Channel& channel = AfterRowTick(0);
        // After ticks 1 to 3 of row 0 the tremolo has left a nonzero offset to compare with.
        for (int tick = 1; tick < 4; ++tick) Tick();
        const int32_t offset = channel.tremolo.volumeOffset;
        ASSERT_NE(offset, 0);
        AfterRowTick(1);
        // The offset never reaches the channel's volume, which stays the instrument's 40.
        EXPECT_EQ(channel.volume, 40) << int{nextEffect};
        EXPECT_EQ(channel.tremolo.volumeOffset, nextEffect == xm::Effect::tremolo ? offset : 0) << int{nextEffect};
    }
}

struct WaveControlCase {
    uint8_t vibratoControl;
    uint8_t tremoloControl;
    bool keepsVibrato;
    bool keepsTremolo;
};

class SequencerOscillatorReset : public Sequencer, public ::testing::WithParamInterface<WaveControlCase> {};

// Row 1 holds instrument 1 alone. Its positions, set by hand to 20 and 30, go back to 0 unless bit
// 2 or 3 of the control is set; 0x3 alone resets.
TEST_P(SequencerOscillatorReset, InstrumentResetsPositionsUnlessControlBitsTwoOrThreeAreSet) {
    ASSERT_TRUE(Start(CellModule({{fixtures::kNoteC4, 1, 0, 0, 0}, {0, 1, 0, 0, 0}})));
    // Taken before the first tick; a reference, so it shows every later change.
    Channel& channel = play().channels[0];
    AfterRowTick(0);
    channel.vibrato.control = GetParam().vibratoControl;
    channel.tremolo.control = GetParam().tremoloControl;
    channel.vibrato.position = 20;
    channel.tremolo.position = 30;
    AfterRowTick(1);
    EXPECT_EQ(channel.vibrato.position, GetParam().keepsVibrato ? 20 : 0);
    EXPECT_EQ(channel.tremolo.position, GetParam().keepsTremolo ? 30 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SequencerOscillatorReset,
    ::testing::Values(WaveControlCase{0x0, 0x0, false, false}, WaveControlCase{0x3, 0x3, false, false},
                      WaveControlCase{0x4, 0x0, true, false}, WaveControlCase{0x8, 0x0, true, false},
                      WaveControlCase{0x0, 0x4, false, true}, WaveControlCase{0x0, 0x8, false, true},
                      WaveControlCase{0xC, 0xC, true, true}));

// ---- Lookups ------------------------------------------------------------------

TEST_F(Sequencer, LookupsThatNameNothingGiveTheEmptySample) {
    // A module with one empty row, whose note-to-sample map names slot 20, slot 1 and, by default,
    // slot 0.
    xmw::ModuleDef module = CellModule({});
    module.instruments[0].sampleMap[0] = 20;  // beyond the 16 slots
    module.instruments[0].sampleMap[1] = 1;   // a slot without a sample
    ASSERT_TRUE(Start(module));
    // A zeroed channel names instrument index 0 and note index 0.
    Channel channel{};
    const Instrument& first = ChannelInstrument(player->song, channel);
    EXPECT_EQ(&first, &player->song.instruments[0]);
    channel.noteIndex = 0;
    EXPECT_EQ(&ChannelSample(channel, first), &emptySample);
    channel.noteIndex = 1;
    EXPECT_EQ(&ChannelSample(channel, first), &emptySample);
    channel.noteIndex = 2;
    // Note index 2 keeps the map's default slot 0, the instrument's first sample.
    EXPECT_EQ(&ChannelSample(channel, first), first.samples[0]);
    // Index 2 is past the two instruments, so the lookup gives an instrument with no envelope
    // flags and the empty sample.
    channel.instrumentIndex = 2;  // only two instruments
    const Instrument& none = ChannelInstrument(player->song, channel);
    EXPECT_EQ(none.volumeEnvelopeFlags, 0);
    EXPECT_EQ(&ChannelSample(channel, none), &emptySample);
}

// All instruments are removed, so the note on row 0 and the volume slide on row 1 have nothing to
// play.
TEST_F(Sequencer, ModuleWithoutInstrumentsPlaysSilently) {
    xmw::PatternDef pattern = fixtures::Pattern(4);
    pattern.at(0, 0, 1) = {fixtures::kNoteC4, 1, 0, 0, 0};
    pattern.at(1, 0, 1) = {fixtures::kNoteC4, 0, 0, xm::Effect::volumeSlide, 0x0F};
    xmw::ModuleDef module = fixtures::Module(1, {pattern}, 2);
    module.instruments.clear();
    ASSERT_TRUE(Start(module));
    // Speed 2: 8 ticks give the 4 row ticks of the pattern, and the voice's volume stays 0.
    EXPECT_EQ(RowTicks(8).size(), 4u);
    EXPECT_EQ(play().channels[0].voice->volume, 0u);
}

}  // namespace
