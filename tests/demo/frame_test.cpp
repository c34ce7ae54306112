// One frame: drift, checkerboard, pulsing banner colours, the composite by
// OR and the frame shown, pixel by pixel.
#include "demo_fixture.h"

namespace demo_test {
namespace {

using namespace demo1;
using platform::Rgb;
using platform::TColor;

constexpr TColor kBackground = Rgb(0, 0, 128);
constexpr TColor kSquare = Rgb(0, 0, 64);

// C++ % keeps the sign of the dividend; adding the divisor and taking % again brings it into
// 0..divisor-1, so Mod(-7, 60) is (-7 + 60) % 60 = 53.
int32_t Mod(int32_t value, int32_t divisor) { return (value % divisor + divisor) % divisor; }

// The checkerboard at a drift: squares where both coordinates fall in the
// same half of a 60-pixel tile.
TColor Checker(int32_t x, int32_t y, int32_t driftX, int32_t driftY) {
    // For (0, 0) at drift (57, 69): 57 is not below 30, but 69 mod 60 = 9 is, so the halves differ
    // and the pixel is background.
    const bool left = Mod(x + driftX, 60) < 30;
    const bool upper = Mod(y + driftY, 60) < 30;
    return left == upper ? kSquare : kBackground;
}

TEST(Drift, AtTheFirstFrameAndWhereTheCounterWraps) {
    struct Case {
        int32_t n, driftX, driftY;
    };
    for (const Case& c : {Case{2, 57, 69}, Case{180, 40, 33}, Case{0, 50, 70}}) {
        EXPECT_EQ(DriftX(c.n), c.driftX) << c.n;
        EXPECT_EQ(DriftY(c.n), c.driftY) << c.n;
    }
}

TEST(Drift, StaysInRangeAndNeverJumpsBetweenFrames) {
    for (int32_t n = 2; n < 20000; n += 2) {
        ASSERT_GE(DriftX(n), 30);
        ASSERT_LE(DriftX(n), 248);
        ASSERT_GE(DriftY(n), 30);
        ASSERT_LE(DriftY(n), 70);
        // A frame moves the grid by 2 plus at most 5 of the sine; where
        // n mod 180 falls back to 0 it moves three whole tiles besides.
        const int32_t step = Mod(DriftX(n + 2) - DriftX(n), 60);
        // Taken modulo 60, a whole-tile jump vanishes and a backward move of up to 3 shows as 57
        // to 59, so any move from -3 to 7 pixels passes.
        ASSERT_TRUE(step <= 7 || step >= 57) << n;
    }
}

TEST(Pulse, RisesToTwoHundredAndFallsBack) {
    struct Case {
        int32_t n, g;
    };
    // A triangle with a period of 400 in n: the level climbs by 1 per count up to 200 at n = 200
    // and falls back to 0 at n = 400, so 202 gives 198.
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{198, 198}, Case{200, 200}, Case{202, 198}, Case{398, 2},
                          Case{400, 0}, Case{600, 200}, Case{800, 0}})
        EXPECT_EQ(PulseLevel(c.n), c.g) << c.n;
}

TEST(Pulse, ColoursOfShadowAndFace) {
    struct Case {
        int32_t g;
        TColor shadow, face;
    };
    for (const Case& c : {Case{0, Rgb(0, 0, 0), Rgb(0, 0, 0)}, Case{2, Rgb(0, 1, 0), Rgb(1, 1, 2)},
                          Case{100, Rgb(0, 64, 0), Rgb(64, 96, 127)}, Case{200, Rgb(0, 128, 0), Rgb(128, 192, 255)}}) {
        EXPECT_EQ(ShadowColour(c.g), c.shadow) << c.g;
        EXPECT_EQ(FaceColour(c.g), c.face) << c.g;
    }
}

class Frame : public DemoWindow {
protected:
    // Draws the frame whose counter value is n.
    static void DrawFrame(int32_t n) {
        // One timer frame advances the counter by 2, so starting at n - 2 leaves it at n.
        FrameCounter = n - 2;
        Frames(1);
        ASSERT_EQ(FrameCounter, n);
    }

    static int32_t Count(const platform::TBitmap& bitmap, TColor colour, int32_t rows) {
        int32_t count = 0;
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x) count += bitmap.Pixel(x, y) == colour;
        return count;
    }
};

TEST_F(Frame, IsTheCheckerboardOredWithTheTextLayer) {
    for (DisplayMode screen : {DisplayMode{800, 600, 60}, DisplayMode{1024, 768, 60}}) {
        Start(screen);
        // 178 and 180 lie on either side of where n mod 180 falls back to 0.
        for (int32_t n : {2, 178, 180, 200, 1836}) {
            DrawFrame(n);
            const int32_t driftX = DriftX(n), driftY = DriftY(n);
            for (int32_t y = 0; y < BackBuffer->Height(); ++y)
                for (int32_t x = 0; x < BackBuffer->Width(); ++x)
                    ASSERT_EQ(BackBuffer->Pixel(x, y), Checker(x, y, driftX, driftY) | TextLayer->Pixel(x, y))
                        << x << "," << y << " n=" << n << " " << screen.width;
            // The frame shown is the composite.
            const auto& shown = Form1->Image2->Picture();
            for (int32_t y = 0; y < shown.Height(); ++y)
                for (int32_t x = 0; x < shown.Width(); ++x) ASSERT_EQ(shown.Pixel(x, y), BackBuffer->Pixel(x, y));
        }
        platform::Application->Done();
    }
}

TEST_F(Frame, BannerHasItsShadowAndFaceColoursAndVanishesAtZero) {
    Start();
    // 10 + 250 + 2 = 262 rows, the band scanned again below.
    const int32_t bannerRows = 10 + 25 * 10 + 2;  // above the scroller's band
    struct Case {
        int32_t n;
        TColor shadow, face;
    };
    for (const Case& c : {Case{2, Rgb(0, 1, 0), Rgb(1, 1, 2)}, Case{200, Rgb(0, 128, 0), Rgb(128, 192, 255)},
                          Case{600, Rgb(0, 128, 0), Rgb(128, 192, 255)}}) {
        DrawFrame(c.n);
        EXPECT_GT(Count(*TextLayer, c.face, bannerRows), 1000) << c.n;
        EXPECT_GT(Count(*TextLayer, c.shadow, bannerRows), 200) << c.n;
        // Text only: nothing left or above the shadow's and face's cells.
        for (int32_t y = 0; y < bannerRows; ++y)
            for (int32_t x = 0; x < 10; ++x) ASSERT_EQ(TextLayer->Pixel(x, y), 0u);
    }
    for (int32_t n : {400, 800}) {
        DrawFrame(n);
        // Every pixel of the 800-wide default screen's 262 rows is 0, which is 209600 pixels.
        EXPECT_EQ(Count(*TextLayer, 0, bannerRows), 800 * bannerRows) << n;
    }
}

TEST_F(Frame, FaceOverTheBackgroundAndShadowOverASquare) {
    Start();
    DrawFrame(200);
    const int32_t driftX = DriftX(200), driftY = DriftY(200);
    int32_t faceOverBackground = 0, shadowOverSquare = 0;
    for (int32_t y = 0; y < 262; ++y)
        for (int32_t x = 0; x < 800; ++x) {
            const TColor text = TextLayer->Pixel(x, y);
            const TColor below = Checker(x, y, driftX, driftY);
            // Face (128,192,255) | background (0,0,128) gives the face unchanged, because blue is
            // already 255.
            if (text == Rgb(128, 192, 255) && below == kBackground) {
                ++faceOverBackground;
                EXPECT_EQ(BackBuffer->Pixel(x, y), Rgb(128, 192, 255));
            }
            // Shadow (0,128,0) | square (0,0,64) gives (0,128,64).
            if (text == Rgb(0, 128, 0) && below == kSquare) {
                ++shadowOverSquare;
                EXPECT_EQ(BackBuffer->Pixel(x, y), Rgb(0, 128, 64));
            }
        }
    EXPECT_GT(faceOverBackground, 100);
    EXPECT_GT(shadowOverSquare, 50);
}

TEST_F(Frame, PinsThePointerToTheWindowCentre) {
    for (DisplayMode screen : {DisplayMode{800, 600, 60}, DisplayMode{1024, 768, 60}, DisplayMode{685, 601, 60}}) {
        Start(screen);
        Frames(1);
        // Integer halving: 685 by 601 puts the pointer at (342, 300).
        EXPECT_EQ(platform::headless::Cursor().x, screen.width / 2);
        EXPECT_EQ(platform::headless::Cursor().y, screen.height / 2);
        platform::Application->Done();
    }
}

TEST_F(Frame, BannerLinesAreSixtyCharactersOfTheirKind) {
    const std::string_view allowed = "_\\/|.)<> ";
    ASSERT_EQ(BannerLines.size(), 10u);
    for (std::string_view line : BannerLines) ASSERT_EQ(line.size(), 60u) << line;
    EXPECT_EQ(BannerLines[0], "+" + std::string(58, '-') + "+");
    EXPECT_EQ(BannerLines[1], "|" + std::string(58, ' ') + "|");
    // 1 + 40 spaces + 16 letters + 2 spaces + 1 = 60 characters.
    EXPECT_EQ(BannerLines[8], "|" + std::string(40, ' ') + "Thraxolumbrevain  |");
    EXPECT_EQ(BannerLines[9], BannerLines[0]);
    for (int k = 2; k < 8; ++k) {
        const std::string_view line = BannerLines[static_cast<std::size_t>(k)];
        EXPECT_EQ(line.front(), '|');
        EXPECT_EQ(line.back(), '|');
        for (std::size_t position = 1; position < 59; ++position) {
            const char ch = line[position];
            EXPECT_NE(allowed.find(ch), std::string_view::npos) << "line " << k + 1 << ": " << ch;
            // Positions 5 to 56, counted from 1.
            if (ch != ' ') {
                EXPECT_TRUE(position >= 4 && position <= 55) << "line " << k + 1 << " at " << position + 1;
            }
        }
    }
}

}  // namespace
}  // namespace demo_test
