// The three drawing operations: half-open fill, transparent text, and the
// same-size copy with its clipping and overlap rules.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/fonts.h"
#include "platform/graphics.h"

namespace {

using namespace platform;

// Every pixel a different colour, so a misplaced copy shows.
void Pattern(TBitmap& bitmap, uint32_t seed) {
    // Red steps with x, green with y and blue with x ^ y, each offset by a multiple of the seed,
    // so pixels from a source and a destination patterned with different seeds can be told apart.
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            bitmap.Row(y)[x] = Rgb(x * 7 + seed, y * 13 + seed * 3, (x ^ y) + seed * 5);
}

// Row-major with index y * Width() + x, the layout ExpectedCopy indexes into.
std::vector<TColor> Pixels(const TBitmap& bitmap) {
    std::vector<TColor> pixels;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        pixels.insert(pixels.end(), bitmap.Row(y), bitmap.Row(y) + bitmap.Width());
    return pixels;
}

// The copy as defined, one pixel at a time from a snapshot of the source.
std::vector<TColor> ExpectedCopy(const TBitmap& into, const std::vector<TColor>& source, int32_t sourceWidth,
                                 int32_t sourceHeight, TRect dest, TRect from, TCopyMode mode) {
    // Starts from the destination as it is, so every clipped or uncovered pixel keeps its value.
    std::vector<TColor> result = Pixels(into);
    for (int32_t y = 0; y < from.Height(); ++y)
        for (int32_t x = 0; x < from.Width(); ++x) {
            // Only the size of `from` is used: each offset is added to both left-top corners, so
            // dest {3,2,9,7} with from {1,0,7,5} reads source (1,0) into (3,2) at offset (0,0).
            const int32_t sx = from.left + x, sy = from.top + y, dx = dest.left + x, dy = dest.top + y;
            if (sx < 0 || sy < 0 || sx >= sourceWidth || sy >= sourceHeight) continue;
            // A pixel is written only when it exists in both the source and the destination.
            if (dx < 0 || dy < 0 || dx >= into.Width() || dy >= into.Height()) continue;
            TColor& out = result[static_cast<std::size_t>(dy * into.Width() + dx)];
            const TColor in = source[static_cast<std::size_t>(sy * sourceWidth + sx)];
            // Any mode other than SRCPAINT replaces the pixel, and SRCPAINT ORs it in.
            out = mode == SRCCOPY ? in : (out | in);
        }
    return result;
}

TEST(Fill, CoversTheHalfOpenAreaAndClipsAtTheEdges) {
    struct Case {
        TRect area;
        int32_t expectedCount;
    };
    // The counts are the clipped areas: {-4,-4,2,1} keeps columns 0 and 1 of row 0, and
    // {8,8,20,20} keeps columns and rows 8 and 9. A rect with right not above left covers nothing.
    const Case cases[] = {
        {{2, 3, 5, 7}, 3 * 4},    // inside
        {{-4, -4, 2, 1}, 2 * 1},  // over the top-left corner
        {{8, 8, 20, 20}, 2 * 2},  // over the bottom-right corner
        {{3, 3, 3, 9}, 0},        // empty
        {{6, 2, 4, 5}, 0},        // reversed
        {{-100, -100, 100, 100}, 100},
    };
    for (const Case& c : cases) {
        TBitmap bitmap(10, 10);
        bitmap.Canvas().FillRect(c.area, Rgb(1, 2, 3));
        int32_t count = 0;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 10; ++x) {
                // The test uses the unclipped rectangle, but only pixels of the 10 by 10 bitmap
                // are visited, so the count comes out clipped.
                const bool inside = x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
                // The rest must stay clBlack, the colour a new bitmap is expected to start with.
                EXPECT_EQ(bitmap.Pixel(x, y), inside ? Rgb(1, 2, 3) : clBlack) << x << "," << y;
                count += inside;
            }
        EXPECT_EQ(count, c.expectedCount);
    }
}

TEST(Copy, SetsOrCombinesEveryPixelThatExistsOnBothSides) {
    struct Case {
        TRect dest, from;
    };
    // Both rectangles of a pair have the same size, for example 6 by 5 in the second pair.
    const Case cases[] = {
        {{0, 0, 8, 6}, {0, 0, 8, 6}},     {{3, 2, 9, 7}, {1, 0, 7, 5}},
        {{-3, -2, 5, 4}, {2, 1, 10, 7}},   // destination over the top-left edge
        {{4, 3, 14, 9}, {-2, -1, 8, 5}},   // source over its top-left edge
        {{10, 1, 16, 5}, {0, 0, 6, 4}},    // destination over the right edge
        {{0, 0, 12, 12}, {0, 0, 12, 12}},  // larger than both
        {{20, 20, 25, 25}, {0, 0, 5, 5}},  // wholly outside
    };
    for (TCopyMode mode : {SRCCOPY, SRCPAINT}) {
        for (const Case& c : cases) {
            TBitmap source(9, 7), dest(12, 8);
            Pattern(source, 1);
            Pattern(dest, 40);
            // The expectation is built from a snapshot taken before CopyRect runs.
            const auto expected = ExpectedCopy(dest, Pixels(source), 9, 7, c.dest, c.from, mode);
            dest.Canvas().CopyMode = mode;
            dest.Canvas().CopyRect(c.dest, source.Canvas(), c.from);
            EXPECT_EQ(Pixels(dest), expected) << "dest " << c.dest.left << "," << c.dest.top;
        }
    }
}

TEST(Copy, OfDifferentSizesDrawsNothing) {
    TBitmap source(8, 8), dest(8, 8);
    Pattern(source, 3);
    const auto before = Pixels(dest);
    // The rectangles differ by one row, 4 against 5, so nothing may be drawn.
    dest.Canvas().CopyRect({0, 0, 4, 4}, source.Canvas(), {0, 0, 4, 5});
    EXPECT_EQ(Pixels(dest), before);
}

TEST(Copy, WithinOneSurfaceReadsTheWholeSourceFirst) {
    // Moves in every direction, overlapping the source, in both modes.
    const std::pair<int32_t, int32_t> moves[] = {{0, 3},  {0, -3},  {3, 0}, {-3, 0}, {2, 2}, {-2, 2},
                                                 {2, -2}, {-2, -2}, {0, 1}, {1, 0},  {0, 0}};
    for (TCopyMode mode : {SRCCOPY, SRCPAINT}) {
        for (auto [dx, dy] : moves) {
            TBitmap bitmap(10, 10);
            Pattern(bitmap, 7);
            const TRect from{2, 2, 8, 8};
            // A shift of 1, 2 or 3 leaves the 6 by 6 areas overlapping, so a copy that read while
            // writing would pick up pixels it had already written. ExpectedCopy reads only the
            // snapshot.
            const TRect dest{from.left + dx, from.top + dy, from.right + dx, from.bottom + dy};
            const auto expected = ExpectedCopy(bitmap, Pixels(bitmap), 10, 10, dest, from, mode);
            bitmap.Canvas().CopyMode = mode;
            bitmap.Canvas().CopyRect(dest, bitmap.Canvas(), from);
            EXPECT_EQ(Pixels(bitmap), expected) << dx << "," << dy;
        }
    }
}

TEST(Copy, PaintOrsEachChannel) {
    TBitmap source(1, 1), dest(1, 1);
    source.Row(0)[0] = Rgb(0, 128, 0);
    dest.Row(0)[0] = Rgb(0, 0, 64);
    dest.Canvas().CopyMode = SRCPAINT;
    dest.Canvas().CopyRect({0, 0, 1, 1}, source.Canvas(), {0, 0, 1, 1});
    // Channel by channel: red 0 | 0, green 128 | 0, blue 0 | 64.
    EXPECT_EQ(dest.Pixel(0, 0), Rgb(0, 128, 64));
}

class Text : public ::testing::Test {
protected:
    // The whole 120 by 40 bitmap is filled with the background first, so any other colour came
    // from the text.
    static std::unique_ptr<TBitmap> Draw(std::string_view text, TColor background, int32_t x = 4, int32_t y = 4) {
        auto bitmap = std::make_unique<TBitmap>(120, 40);
        bitmap->Canvas().FillRect({0, 0, 120, 40}, background);
        bitmap->Canvas().Font = {"Any Face", 18, Rgb(200, 100, 50)};
        bitmap->Canvas().TextOut(x, y, text);
        return bitmap;
    }
};

TEST_F(Text, ChangesOnlyThePixelsOfTheGlyphs) {
    const TColor background = Rgb(0, 0, 128);
    const auto drawn = Draw("HI", background);
    int32_t full = 0, touched = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const TColor c = drawn->Pixel(x, y);
            if (c == background) continue;
            ++touched;
            // `full` counts pixels in exactly the font colour; `touched` also counts pixels of
            // other colours.
            full += c == Rgb(200, 100, 50);
            EXPECT_GE(x, 4);
            EXPECT_GE(y, 4);
            EXPECT_LT(y, 4 + 25);
        }
    EXPECT_GT(full, 20) << "stems of H and I are covered in the font colour";
    // 2 * 13 * 24 = 624 pixels, the area of two 13 by 24 cells.
    EXPECT_LT(touched, 2 * 13 * 24);
}

TEST_F(Text, SpacesDrawNothingAndAnEmptyTextIsFine) {
    const auto blank = Draw("", clBlack);
    const auto spaces = Draw("     ", clBlack);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            EXPECT_EQ(blank->Pixel(x, y), clBlack);
            EXPECT_EQ(spaces->Pixel(x, y), clBlack);
        }
}

TEST_F(Text, IsClippedAtEveryEdge) {
    // Drawn 10 pixels further up and left, the same glyph pixels show,
    // moved, and what falls off the surface is dropped.
    const auto whole = Draw("W", clBlack, 4, 4);
    // The pen moves 10 pixels up and left, so clipped (x, y) must equal whole (x + 10, y + 10)
    // over the compared 30 by 30 area.
    const auto clipped = Draw("W", clBlack, -6, -6);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x) EXPECT_EQ(clipped->Pixel(x, y), whole->Pixel(x + 10, y + 10)) << x << "," << y;
    // Pens right of or below the surface, or at the int32 extremes, must still return a bitmap of
    // unchanged height.
    for (auto [x, y] : {std::pair{110, 4},
                        {4, 30},
                        {-100000, -100000},
                        {100000, 100000},
                        {INT32_MAX, INT32_MAX},
                        {INT32_MIN, INT32_MIN}})
        EXPECT_EQ(Draw("WWWW", clBlack, x, y)->Height(), 40);
}

TEST_F(Text, DrawnAgainFromTheCacheIsTheSame) {
    const auto first = Draw("ABCabc123", clBlack);
    const auto second = Draw("ABCabc123", clBlack);
    EXPECT_EQ(Pixels(*first), Pixels(*second));
    // Each character is drawn at the pen the previous ones left.
    const auto ab = Draw("AB", clBlack);
    const auto spaceB = Draw(" B", clBlack);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 40; x < 120; ++x) EXPECT_EQ(ab->Pixel(x, y), spaceB->Pixel(x, y));
}

TEST(Points, EighteenPointsAreTwentyFourPixelsAt96PixelsPerInch) {
    // 18 * 96 / 72 = 24 exactly, and 8 * 96 / 72 = 10.67, which must round to 11 rather than
    // truncate to 10.
    EXPECT_EQ(PointsToPixels(18), 24);
    EXPECT_EQ(PointsToPixels(8), 11);
}

}  // namespace
