// Note periods in both frequency modes.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "play/note_period.h"
#include "play_fixtures.h"
#include "song/song.h"

using namespace modplayer;

namespace {

struct PeriodCase {
    bool linear;
    int32_t realNote;
    int8_t finetune;
    int32_t period;
};

void PrintTo(const PeriodCase& c, std::ostream* os) {
    *os << (c.linear ? "linear" : "amiga") << " note " << c.realNote << " finetune " << int{c.finetune};
}

class NotePeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(NotePeriodTest, MatchesTheTables) {
    const PeriodCase& c = GetParam();
    const Song song = SongWithFlags(c.linear ? xm::kLinearFrequencies : 0);
    EXPECT_EQ(NotePeriod(song, c.realNote, c.finetune), c.period);
    if (!c.linear) {
        EXPECT_EQ(AmigaPeriod(c.realNote, c.finetune), c.period);
    }
}

INSTANTIATE_TEST_SUITE_P(Periods, NotePeriodTest,
                         ::testing::Values(
                             // Linear: 64 units a semitone; finetune in sixteenths of a semitone, rounded down.
                             PeriodCase{true, 0, 0, 7680}, PeriodCase{true, 48, 0, 4608}, PeriodCase{true, 95, 0, 1600},
                             PeriodCase{true, -10, 0, 8320}, PeriodCase{true, 48, -3, 4612},
                             PeriodCase{true, 48, 3, 4608}, PeriodCase{true, 48, 127, 4548},
                             PeriodCase{true, 48, -128, 4672},
                             // Amiga, without finetune: the single-precision twelfth shows at note 2.
                             PeriodCase{false, 0, 0, 27392}, PeriodCase{false, 2, 0, 24404},
                             PeriodCase{false, 12, 0, 13696}, PeriodCase{false, 48, 0, 1712},
                             PeriodCase{false, 95, 0, 113}, PeriodCase{false, 96, 0, 107}, PeriodCase{false, 270, 0, 0},
                             // Amiga finetune, rounded down to sixteenths: 127 is 120/128 of the way up,
                             // -1 is 8/128 of the way down, -128 exactly one note down.
                             PeriodCase{false, 0, 127, 25952}, PeriodCase{false, 0, -128, 29021},
                             PeriodCase{false, 48, 127, 1622}, PeriodCase{false, 48, -128, 1814},
                             PeriodCase{false, 48, 64, 1664}, PeriodCase{false, 48, -1, 1718},
                             PeriodCase{false, 95, 127, 108}, PeriodCase{false, -128, -128, 47173314}));

TEST(NotePeriod, FarNotesGiveBoundedPeriods) {
    EXPECT_GT(AmigaPeriod(-100000, -128), 0);
    EXPECT_EQ(AmigaPeriod(100000, -128), 0);
}

}  // namespace
