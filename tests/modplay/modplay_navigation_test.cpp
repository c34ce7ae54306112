// Steps by order and by time count from where the song was last sent
// until it is heard there.
#include <gtest/gtest.h>

#include "navigation.h"

namespace {

using modplay::Navigator;
using modplay::SongTimeline;

// `orders` orders of 2 s each, one row per 100 ms, 20 rows an order.
SongTimeline TwoSecondOrders(uint32_t orders) {
    SongTimeline timeline;
    timeline.rows.assign(256 * 256, {});
    timeline.length = orders;
    for (uint32_t order = 0; order < orders; ++order)
        for (uint32_t row = 0; row < 20; ++row)
            timeline.rows[order * 256 + row] = {order * 2000 + row * 100, 6, 125, true};
    timeline.frames = uint64_t{orders} * 2 * 48000;
    return timeline;
}

TEST(ModplayNavigation, QuickStepsCountFromTheOrderLastAskedFor) {
    Navigator navigator;
    // The song is still heard in order 2 while the steps are asked for.
    for (uint32_t expected : {3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(navigator.StepOrders(1, 2, 10, 100), expected);
    EXPECT_EQ(navigator.StepOrders(-1, 2, 10, 150), 6u);
    navigator.Heard(2, 300);
    EXPECT_TRUE(navigator.pending());
    navigator.Heard(6, 400);  // arrived
    EXPECT_FALSE(navigator.pending());
    EXPECT_EQ(navigator.StepOrders(1, 6, 10, 500), 7u);
}

TEST(ModplayNavigation, StepsStayInTheSong) {
    Navigator navigator;
    EXPECT_EQ(navigator.StepOrders(-1, 0, 10, 0), 0u);  // the first order again
    Navigator atEnd;
    EXPECT_EQ(atEnd.StepOrders(1, 9, 10, 0), std::nullopt);
    EXPECT_EQ(atEnd.StepOrders(-1, 9, 10, 0), 8u);
}

TEST(ModplayNavigation, AJumpNeverHeardThereStopsCountingAfterAWhile) {
    Navigator navigator;
    EXPECT_EQ(navigator.StepOrders(1, 2, 10, 1000), 3u);
    navigator.Heard(5, 1000 + modplay::kPendingForMs);
    EXPECT_TRUE(navigator.pending());
    navigator.Heard(5, 1001 + modplay::kPendingForMs);
    EXPECT_FALSE(navigator.pending());
    EXPECT_EQ(navigator.StepOrders(1, 5, 10, 3000), 6u);
}

TEST(ModplayNavigation, TimeSeeksGoToTheOrderHoldingTheTime) {
    const SongTimeline timeline = TwoSecondOrders(10);
    Navigator navigator;
    // 1.5 s + 5 s is in order 3; two more presses aim at 11.5 s, 16.5 s.
    EXPECT_EQ(navigator.SeekTime(5000, 0, 1500, timeline, 0), 3u);
    EXPECT_EQ(navigator.SeekTime(5000, 0, 1500, timeline, 10), 5u);
    EXPECT_EQ(navigator.SeekTime(5000, 0, 1500, timeline, 20), 8u);
    // Back from 16.5 s: 11.5 s.
    EXPECT_EQ(navigator.SeekTime(-5000, 0, 1500, timeline, 30), 5u);
    // Past the end: the last order; before the start: the first.
    Navigator late;
    EXPECT_EQ(late.SeekTime(5000, 8, 17000, timeline, 0), 9u);
    EXPECT_EQ(late.SeekTime(5000, 8, 17000, timeline, 10), std::nullopt);
    Navigator early;
    EXPECT_EQ(early.SeekTime(-5000, 1, 2500, timeline, 0), 0u);
}

TEST(ModplayNavigation, AForwardSeekWithinTheOrderPlayingDoesNotGoBack) {
    SongTimeline timeline = TwoSecondOrders(2);
    // Order 0 lasts 20 s here: rows of a second.
    for (uint32_t row = 0; row < 20; ++row) timeline.rows[row].timeMs = row * 1000;
    for (uint32_t row = 0; row < 20; ++row) timeline.rows[256 + row].timeMs = 20000 + row * 100;
    timeline.frames = 22 * 48000;
    Navigator navigator;
    EXPECT_EQ(navigator.SeekTime(5000, 0, 3000, timeline, 0), std::nullopt);
    EXPECT_EQ(navigator.SeekTime(5000, 0, 3000, timeline, 10), std::nullopt);
    EXPECT_EQ(navigator.SeekTime(5000, 0, 3000, timeline, 20), std::nullopt);
    EXPECT_EQ(navigator.SeekTime(5000, 0, 3000, timeline, 30), 1u);  // 23 s
}

}  // namespace
