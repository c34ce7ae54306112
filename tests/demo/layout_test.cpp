// The window and its images laid out from the screen size in force, and
// what the window shows.
#include "assets.h"
#include "demo_fixture.h"

namespace demo_test {
namespace {

using namespace demo1;
using platform::clBlack;
using platform::TColor;

// Expected placement for one screen: the logo's left edge and the frame image's size. The back
// buffer and text layer take that size too.
struct Layout {
    DisplayMode screen;
    int32_t logoLeft;
    int32_t frameWidth, frameHeight;
};

class LayoutTest : public DemoWindow, public ::testing::WithParamInterface<Layout> {};

TEST_P(LayoutTest, FollowsTheScreenSize) {
    const Layout expected = GetParam();
    Start(expected.screen);
    const auto window = platform::headless::Window();
    EXPECT_EQ(Form1->Left, 0);
    EXPECT_EQ(Form1->Top, 0);
    EXPECT_EQ(Form1->Width, expected.screen.width);
    EXPECT_EQ(Form1->Height, expected.screen.height);
    EXPECT_EQ(Form1->Color, clBlack);
    EXPECT_EQ(Form1->BorderStyle, platform::TFormBorderStyle::bsNone);
    EXPECT_EQ(Form1->WindowState, platform::TWindowState::wsMaximized);
    EXPECT_TRUE(Form1->DoubleBuffered);
    EXPECT_FALSE(window.shown) << "the window shows only when the message loop starts";

    // The 686x79 logo is centred at top 10: (800 - 686) / 2 = 57, and for 685 wide (685 - 686) / 2
    // = -0.5 lands at -1. The frame starts 10 rows below the logo at 99 and leaves 99 rows at the
    // bottom, so 600 - 198 = 402.
    EXPECT_EQ(Form1->Image1->Left, expected.logoLeft);
    EXPECT_EQ(Form1->Image1->Top, 10);
    EXPECT_EQ(Form1->Image1->Width, 686);
    EXPECT_EQ(Form1->Image1->Height, 79);
    EXPECT_EQ(Form1->Image2->Left, 0);
    EXPECT_EQ(Form1->Image2->Top, 99);
    EXPECT_EQ(Form1->Image2->Width, expected.frameWidth);
    EXPECT_EQ(Form1->Image2->Height, expected.frameHeight);
    for (const auto* surface : {BackBuffer.get(), TextLayer.get()}) {
        EXPECT_EQ(surface->Width(), expected.frameWidth);
        EXPECT_EQ(surface->Height(), expected.frameHeight);
    }
}

// A screen narrower than the logo puts it at a negative left edge, rounded down.
INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(Layout{{800, 600, 60}, 57, 800, 402},
                                           Layout{{1024, 768, 60}, 169, 1024, 570},
                                           Layout{{685, 600, 60}, -1, 685, 402}, Layout{{684, 500, 60}, -1, 684, 302},
                                           Layout{{687, 600, 60}, 0, 687, 402}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             // Names each case by its screen size, as 800x600.
                             return std::to_string(info.param.screen.width) + "x" +
                                    std::to_string(info.param.screen.height);
                         });

// Runs the message loop for `ticks` frames and returns the window's pixels.
class ShownWindow : public DemoWindow {
protected:
    void RunFrames(int32_t ticks) {
        platform::headless::LimitTicks(ticks);
        platform::Application->Run();
    }
    // Presented pixels are stored row after row with the form's width as stride, so (3, 2) on an
    // 800-wide window is index 1603.
    static TColor Shown(int32_t x, int32_t y) {
        return platform::headless::PresentedPixels()[static_cast<std::size_t>(y * Form1->Width + x)];
    }
};

TEST_F(ShownWindow, ShowsTheLogoAndTheFrameBetweenBlackMargins) {
    for (DisplayMode screen : {DisplayMode{800, 600, 60}, DisplayMode{1024, 768, 60}}) {
        Start(screen);
        RunFrames(3);
        const auto window = platform::headless::Window();
        EXPECT_TRUE(window.shown);
        EXPECT_TRUE(window.borderless);
        EXPECT_EQ(window.left, 0);
        EXPECT_EQ(window.top, 0);
        EXPECT_EQ(window.width, screen.width);
        EXPECT_EQ(window.height, screen.height);
        EXPECT_EQ(window.caption, "QuorVintalex");
        EXPECT_EQ(window.iconWidth, 32);
        EXPECT_EQ(window.iconHeight, 32);
        // One presented pixel per window pixel, so every index Shown computes stays inside the
        // vector.
        ASSERT_EQ(platform::headless::PresentedPixels().size(), static_cast<std::size_t>(screen.width * screen.height));

        const auto logo = LoadPicture(kLogo);
        ASSERT_NE(logo, nullptr);
        // For 1024x768 the logo starts at (1024 - 686) / 2 = 169 and the frame covers rows 99 to
        // 668.
        const int32_t logoLeft = (screen.width - 686) / 2;
        const int32_t frameBottom = screen.height - 99;
        for (int32_t y = 0; y < screen.height; ++y)
            for (int32_t x = 0; x < screen.width; ++x) {
                TColor expected = clBlack;
                // The frame band is checked first; the logo occupies rows 10 to 88 above it, and
                // every other pixel must be black.
                if (y >= 99 && y < frameBottom)
                    expected = Form1->Image2->Picture().Pixel(x, y - 99);
                else if (y >= 10 && y < 89 && x >= logoLeft && x < logoLeft + 686)
                    expected = logo->Pixel(x - logoLeft, y - 10);
                ASSERT_EQ(Shown(x, y), expected) << x << "," << y << " at " << screen.width << "x" << screen.height;
            }
        // The frame shown is the finished composite.
        for (int32_t y = 0; y < BackBuffer->Height(); ++y)
            for (int32_t x = 0; x < BackBuffer->Width(); ++x) ASSERT_EQ(Shown(x, y + 99), BackBuffer->Pixel(x, y));
        // Ends this run so the next screen size starts from a fresh Start.
        platform::Application->Done();
    }
}

// A frame presents only the picture drawn on; an image that moves has the
// window composed anew. Images paint in creation order, so where the logo
// is moved over the frame, the frame covers it, also once drawn on again.
TEST_F(ShownWindow, ShowsImagesWhereTheyAreAfterTheyMove) {
    Start();
    RunFrames(2);
    const auto logo = LoadPicture(kLogo);
    ASSERT_NE(logo, nullptr);
    // Moved 20 right and 30 down, the logo spans x 77 to 762 and rows 40 to 118, so rows 99 to 118
    // are where the frame must cover it.
    Form1->Image1->Left = 57 + 20;
    Form1->Image1->Top = 10 + 30;  // its lower rows now under the frame
    for (int frame = 0; frame < 2; ++frame) {
        // Each pass draws one more frame and paints the changes; the second pass checks that
        // drawing on the frame again still keeps it over the logo.
        Frames(1);
        Form1->PaintChanges();
        // Only the top 140 rows are compared, enough for the moved logo and the first rows of the
        // frame.
        for (int32_t y = 0; y < 140; ++y)
            for (int32_t x = 0; x < 800; ++x) {
                TColor expected = clBlack;
                if (y >= 99)
                    expected = Form1->Image2->Picture().Pixel(x, y - 99);
                else if (y >= 40 && x >= 77 && x < 77 + 686)
                    expected = logo->Pixel(x - 77, y - 40);
                ASSERT_EQ(Shown(x, y), expected) << x << "," << y << " in frame " << frame;
            }
    }
}

TEST_F(ShownWindow, LogoPictureAndGlyphSheetKeepTheirSizes) {
    Start();
    ASSERT_TRUE(Form1->Image1->HasPicture());
    EXPECT_EQ(Form1->Image1->Picture().Width(), 686);
    EXPECT_EQ(Form1->Image1->Picture().Height(), 79);
    // Image3 holds the 320x126 glyph sheet and stays hidden; Image2 has no picture before any
    // frame is drawn.
    ASSERT_TRUE(Form1->Image3->HasPicture());
    EXPECT_EQ(Form1->Image3->Picture().Width(), 320);
    EXPECT_EQ(Form1->Image3->Picture().Height(), 126);
    EXPECT_FALSE(Form1->Image3->Visible);
    EXPECT_FALSE(Form1->Image2->HasPicture()) << "created on first use";
}

TEST_F(ShownWindow, RepaintsOncePerFrame) {
    Start();
    RunFrames(5);
    EXPECT_EQ(platform::headless::TicksDelivered(), 5);
    // 5 ticks at 2 frames each.
    EXPECT_EQ(FrameCounter, 10);
    // The first paint when the window shows, then one per changed frame.
    EXPECT_EQ(platform::headless::PresentCount(), 1 + 5);
}

}  // namespace
}  // namespace demo_test
