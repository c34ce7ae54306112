// Steps by order and by time count from where the song was last sent
// until it is heard there.
#include <gtest/gtest.h>

#include "navigation.h"

namespace {

using modplay::Navigator;

TEST(ModplayNavigation, QuickStepsCountFromTheOrderLastAskedFor) {
    Navigator navigator;
    // The song is still heard in order 2 while the steps are asked for.
    for (uint32_t expected : {3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(navigator.StepOrders(1, 2, 10, 100), expected);
    EXPECT_EQ(navigator.StepOrders(-1, 2, 10, 150), 6u);
    navigator.Heard(2, 0, 300);
    EXPECT_TRUE(navigator.pending());
    navigator.Heard(6, 0, 400);  // arrived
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
    navigator.Heard(5, 0, 1000 + modplay::kPendingForMs);
    EXPECT_TRUE(navigator.pending());
    navigator.Heard(5, 0, 1001 + modplay::kPendingForMs);
    EXPECT_FALSE(navigator.pending());
    EXPECT_EQ(navigator.StepOrders(1, 5, 10, 3000), 6u);
}

// Seeks by time go to the very time: within an order as well as across.
TEST(ModplayNavigation, QuickSeeksCountFromTheTimeLastAimedAt) {
    Navigator navigator;
    EXPECT_EQ(navigator.SeekTime(5000, 1500, 20000, 0), 6500);
    EXPECT_EQ(navigator.SeekTime(5000, 1600, 20000, 10), 11500);
    EXPECT_EQ(navigator.SeekTime(-5000, 1700, 20000, 20), 6500);
    navigator.Heard(0, 1800, 30);
    EXPECT_TRUE(navigator.pending());
    navigator.Heard(3, 6600, 40);  // arrived
    EXPECT_FALSE(navigator.pending());
    EXPECT_EQ(navigator.SeekTime(5000, 7000, 20000, 50), 12000);
}

TEST(ModplayNavigation, SeeksStayInTheSongUnlessItLoops) {
    Navigator late;
    EXPECT_EQ(late.SeekTime(5000, 17000, 20000, 0), 20000);
    EXPECT_EQ(late.SeekTime(5000, 17000, 20000, 10), 20000);
    Navigator early;
    EXPECT_EQ(early.SeekTime(-5000, 2500, 20000, 0), 0);
    Navigator looping;
    EXPECT_EQ(looping.SeekTime(5000, 17000, -1, 0), 22000);
}

}  // namespace
