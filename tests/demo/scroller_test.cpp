// The scroll text's placement in the glyph rows, the glyph lookup, and the
// standing wave.
#include "demo_fixture.h"

namespace demo_test {
namespace {

using namespace demo1;
using platform::Rgb;
using platform::TBitmap;
using platform::TColor;

TEST(Scroll, StartsJustInsideTheRightEdgeAndRunsFourPixelsPerFrame) {
    EXPECT_EQ(ScrollMessage.size(), 187u);
    EXPECT_EQ(ScrollStart(0, 187, 800), 800);
    EXPECT_EQ(ScrollStart(2, 187, 800), 796);
    EXPECT_EQ(ScrollStart(1836, 187, 800), 800 - 2 * 1836);
    // 35 x 187 + 800 = 7345: once 2n passes it the text starts again.
    EXPECT_EQ(ScrollStart(3672, 187, 800), 800 - 7344);
    EXPECT_EQ(ScrollStart(3673, 187, 800), 800 - 1);
    EXPECT_EQ(ScrollStart(10, 0, 800), 800 - 20);
    EXPECT_EQ(ScrollStart(10, 0, 0), 0);
}

TEST(Glyphs, LettersOfEitherCaseDigitsAndPunctuation) {
    EXPECT_EQ(GlyphMap.size(), 46u);
    struct Case {
        char ch;
        int32_t cell;
    };
    for (const Case& c :
         {Case{'A', 0},  Case{'a', 0},   Case{'Q', 16},    Case{'q', 16},  Case{'Z', 25}, Case{'z', 25},
          Case{'!', 26}, Case{'?', 27},  Case{':', 28},    Case{';', 29},  Case{'0', 30}, Case{'9', 39},
          Case{'"', 40}, Case{'(', 41},  Case{')', 42},    Case{',', 43},  Case{'-', 44}, Case{'.', 45},
          Case{'&', -1}, Case{'\'', -1}, Case{'\xE4', -1}, Case{'\0', -1}, Case{'{', -1}, Case{'`', -1}})
        EXPECT_EQ(GlyphIndex(c.ch), c.cell) << c.ch;
}

TEST(Glyphs, CellsAreTenAcrossAtThirtyTwoByTwentyFive) {
    EXPECT_EQ(GlyphCells[0].x, 0);
    EXPECT_EQ(GlyphCells[0].y, 0);
    EXPECT_EQ(GlyphCells[9].x, 288);
    EXPECT_EQ(GlyphCells[10].x, 0);
    EXPECT_EQ(GlyphCells[10].y, 25);
    EXPECT_EQ(GlyphCells[45].x, 160);
    EXPECT_EQ(GlyphCells[45].y, 100);
    EXPECT_EQ(GlyphCells[49].x, 288);
    EXPECT_EQ(GlyphCells[49].y, 100);
}

// A glyph sheet whose every pixel says which cell and where it is, with the
// unused last column of each cell white, so a copy of it would show.
std::unique_ptr<TBitmap> TracerSheet() {
    auto sheet = std::make_unique<TBitmap>(320, 126);
    for (int32_t y = 0; y < 126; ++y)
        for (int32_t x = 0; x < 320; ++x)
            sheet->Row(y)[x] = x % 32 == 31 ? Rgb(255, 255, 255)
                                            : Rgb(1 + x / 32 + 10 * (y / 25), 1 + x % 32, 1 + y % 25);
    return sheet;
}

class Scroller : public DemoWindow {
protected:
    void SetUp() override {
        Start();
        Form1->Image3->SetPicture(TracerSheet());
        Clear();
    }
    static void Clear() { TextLayer->Canvas().FillRect({0, 0, TextLayer->Width(), TextLayer->Height()}, 0); }

    // Every pixel of the text layer against: the glyph of `cell` at `left`
    // for each (left, cell) given, black elsewhere.
    static void ExpectGlyphsAt(std::vector<std::pair<int32_t, int32_t>> placed) {
        const int32_t top = TextLayer->Height() - 75;
        for (int32_t y = 0; y < TextLayer->Height(); ++y)
            for (int32_t x = 0; x < TextLayer->Width(); ++x) {
                TColor expected = 0;
                for (auto [left, cell] : placed)
                    if (x >= left && x < left + 31 && y >= top && y < top + 25)
                        expected = Rgb(1 + cell, 1 + (x - left), 1 + (y - top));
                ASSERT_EQ(TextLayer->Pixel(x, y), expected) << x << "," << y;
            }
    }
};

TEST_F(Scroller, FirstFrameShowsTheFirstColumnsOfTheFirstGlyph) {
    DrawScrollText(ScrollMessage, 2);
    ExpectGlyphsAt({{796, 16}});  // "Q"
}

TEST_F(Scroller, GlyphsAdvanceThirtyFiveSpacesFifteenAndOthersNothing) {
    // "AB" is 2 characters long: the cycle is 35 x 2 + 800 = 870 and at
    // n = 1836 the pen starts at 800 - 3672 mod 870 = 608.
    struct Case {
        std::string_view text;
        std::vector<std::pair<int32_t, int32_t>> placed;
    };
    const Case cases[] = {
        {"AB", {{608, 0}, {643, 1}}},
        {"ab", {{608, 0}, {643, 1}}},
        // Three characters: the cycle is 905 and the pen starts at 748.
        {"A B", {{748, 0}, {798, 1}}},
        {"A&B", {{748, 0}, {783, 1}}},
        {"9.", {{608, 39}, {643, 45}}},
    };
    for (const Case& c : cases) {
        Clear();
        DrawScrollText(c.text, 1836);
        ExpectGlyphsAt(c.placed);
    }
}

TEST_F(Scroller, AnUnknownCharacterDrawsNothingAndKeepsThePen) {
    // Four characters: the pen starts at 800 - 200 mod 940 = 600.
    DrawScrollText("X&'Y", 100);
    ExpectGlyphsAt({{600, 23}, {635, 24}});
}

TEST_F(Scroller, ExtremeCountersAndLongTextsTouchOnlyTheGlyphRows) {
    DrawScrollText(std::string(5000, 'W'), 7);
    DrawScrollText("W", INT32_MAX);
    DrawScrollText("W", INT32_MIN);
    DrawScrollText(ScrollMessage, -2);
    const int32_t top = TextLayer->Height() - 75;
    for (int32_t y = 0; y < TextLayer->Height(); ++y)
        for (int32_t x = 0; x < TextLayer->Width(); ++x)
            if (y < top || y >= top + 25) {
                ASSERT_EQ(TextLayer->Pixel(x, y), 0u) << x << "," << y;
            }
}

TEST(Wave, ShiftsStandFixedPerColumn) {
    struct Case {
        int32_t column, shift;
    };
    for (const Case& c : {Case{0, 20}, Case{25, 14}, Case{50, 0}, Case{100, -20}, Case{150, 0}, Case{200, 20}})
        EXPECT_EQ(WaveShift(c.column), c.shift) << c.column;
}

TEST_F(Scroller, WaveMovesEachTwoPixelStripOfTheBand) {
    const int32_t width = TextLayer->Width(), height = TextLayer->Height();
    auto code = [](int32_t x, int32_t y) { return Rgb(x & 0xFF, y & 0xFF, 1 + (x >> 8) * 16 + (y >> 8)); };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) TextLayer->Row(y)[x] = code(x, y);
    BendScrollBand();
    for (int32_t x = 0; x < width; ++x) {
        const int32_t f = WaveShift(x / 2);
        for (int32_t y = 0; y < height; ++y) {
            // Rows the strip moved onto show what it held f rows higher;
            // every other row keeps its own pixel.
            const bool moved = y >= height - 100 + f && y < height + f;
            ASSERT_EQ(TextLayer->Pixel(x, y), moved ? code(x, y - f) : code(x, y)) << x << "," << y << " f=" << f;
        }
    }
}

TEST_F(Scroller, EmptyTextStillBendsTheBandAndLeavesBlackOnBlack) {
    DrawScroller("", 2);
    for (int32_t y = 0; y < TextLayer->Height(); ++y)
        for (int32_t x = 0; x < TextLayer->Width(); ++x) ASSERT_EQ(TextLayer->Pixel(x, y), 0u);
}

TEST_F(Scroller, TheFirstGlyphBentByTheWave) {
    DrawScroller(ScrollMessage, 2);
    const int32_t top = TextLayer->Height() - 75;
    for (int32_t x = 796; x < 800; ++x) {
        const int32_t f = WaveShift(x / 2);
        for (int32_t y = 0; y < TextLayer->Height(); ++y) {
            const int32_t row = y - f - top;  // glyph row that lands here
            const TColor expected = row >= 0 && row < 25 ? Rgb(1 + 16, 1 + (x - 796), 1 + row) : 0;
            ASSERT_EQ(TextLayer->Pixel(x, y), expected) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace demo_test
