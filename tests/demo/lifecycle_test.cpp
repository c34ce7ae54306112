// Start-up and shut-down with a stand-in player: the display mode, the
// pointer, the private font, the music, and the two ways a run ends.
#include <algorithm>
#include <cstring>

#include "assets.h"
#include "demo_fixture.h"
#include "modplayer.h"

namespace demo_test {
namespace {

using namespace demo1;
using platform::headless::Calls;

// Logged when the display is switched to 800x600 at 60. The fields number is the same for any
// mode, and flags 4 goes with a true last argument to ChangeDisplayMode, 0 with false, as the last
// test shows.
const std::string kSwitchTo800x600 = "ChangeDisplaySettingsA 800x600@60 fields 5767168 flags 4";
const std::string kRestore = "ChangeDisplaySettingsA restore";

// How many times an entry appears in the headless call log; 0 when never.
int32_t CountOf(const std::string& entry) {
    return static_cast<int32_t>(std::count(Calls().begin(), Calls().end(), entry));
}

// Position of the first matching log entry, or -1 when absent, so the tests can check the order of
// calls by comparing positions.
int32_t IndexOf(const std::string& entry) {
    const auto it = std::find(Calls().begin(), Calls().end(), entry);
    return it == Calls().end() ? -1 : static_cast<int32_t>(it - Calls().begin());
}

class Lifecycle : public DemoWindow {};

// Only width and height decide: 800x600 at 75 switches nothing, while a mismatch in either
// dimension switches once.
TEST_F(Lifecycle, SwitchesTheDisplayOnlyWhenItIsNot800x600) {
    struct Case {
        DisplayMode screen;
        bool switches;
    };
    for (const Case& c : {Case{{800, 600, 60}, false}, Case{{800, 600, 75}, false}, Case{{1024, 768, 60}, true},
                          Case{{800, 768, 60}, true}, Case{{640, 600, 60}, true}}) {
        Start(c.screen);
        EXPECT_EQ(CountOf(kSwitchTo800x600), c.switches ? 1 : 0) << c.screen.width << "x" << c.screen.height;
        platform::Application->Done();
    }
}

TEST_F(Lifecycle, LaysOutForTheModeInForceAfterTheSwitch) {
    struct Case {
        bool offered;
        int32_t width, height;
    };
    for (const Case& c : {Case{true, 800, 600}, Case{false, 1024, 768}}) {
        // The screen starts at 1024x768. When 800x600 is offered the switch succeeds and the form
        // takes 800x600; otherwise the form keeps 1024x768. The back buffer is 198 rows shorter
        // either way, for example 600 - 198 = 402.
        platform::headless::Reset({1024, 768, 60});
        if (c.offered) platform::headless::OfferMode({800, 600, 60});
        fake_music::Reset(true);
        ASSERT_TRUE(platform::Application->Initialize());
        platform::Application->CreateForm(Form1);
        // The size is already set once CreateForm returns, with no message loop run.
        EXPECT_EQ(Form1->Width, c.width);
        EXPECT_EQ(Form1->Height, c.height);
        EXPECT_EQ(BackBuffer->Height(), c.height - 198);
        platform::Application->Done();
    }
}

TEST_F(Lifecycle, StartsTheEmbeddedTuneLastFromMemory) {
    // At 1024x768 the switch happens, so both ShowCursor and the switch are logged and their order
    // can be compared.
    Start({1024, 768, 60});
    EXPECT_EQ(fake_music::PlayCount(), 1);
    EXPECT_EQ(fake_music::LastLength(), 34050u);
    EXPECT_EQ(fake_music::LastFlags(), static_cast<uint32_t>(mfMemory));
    EXPECT_EQ(fake_music::LastSource(), FindAsset(kTune).data);
    EXPECT_TRUE(MusicStarted);
    EXPECT_EQ(Calls().back(), "ModPlay 34050 1");
    // The pointer is hidden before the display switches; a missing switch entry gives -1 and fails
    // this check.
    EXPECT_LT(IndexOf("ShowCursor 0"), IndexOf(kSwitchTo800x600));
}

TEST_F(Lifecycle, ClosingStopsTheMusicBeforeRestoringTheDisplay) {
    for (DisplayMode screen : {DisplayMode{800, 600, 60}, DisplayMode{1024, 768, 60}}) {
        Start(screen);
        Form1->Close();
        EXPECT_TRUE(platform::Application->Terminated());
        EXPECT_EQ(fake_music::StopCount(), 1);
        // Asserted first so the next comparison never runs against -1.
        ASSERT_GE(IndexOf("ModStop"), 0);
        EXPECT_EQ(IndexOf(kRestore), IndexOf("ModStop") + 1) << "restored even when nothing was switched";
        platform::Application->Done();
    }
}

TEST_F(Lifecycle, AFailedMusicStartRunsSilentAndStopsNothing) {
    // The false argument makes the music fail to start; frames still count 2 per tick, closing
    // calls no ModStop, and the display is still restored once.
    Start({800, 600, 60}, false);
    EXPECT_FALSE(MusicStarted);
    platform::headless::LimitTicks(4);
    platform::Application->Run();
    EXPECT_EQ(FrameCounter, 8);
    Form1->Close();
    EXPECT_EQ(fake_music::StopCount(), 0);
    EXPECT_EQ(CountOf(kRestore), 1);
}

TEST_F(Lifecycle, ACloseRequestEndsTheLoopThroughFormClose) {
    Start();
    // The close request comes before the fourth tick, so only three ticks arrive, and the shutdown
    // keeps the stop-then-restore order.
    platform::headless::RequestCloseBeforeTick(4);
    platform::Application->Run();
    EXPECT_EQ(platform::headless::TicksDelivered(), 3);
    EXPECT_EQ(fake_music::StopCount(), 1);
    EXPECT_EQ(IndexOf(kRestore), IndexOf("ModStop") + 1);
}

TEST_F(Lifecycle, EscapeEndsTheRunOnlyWhileTheWindowIsInFront) {
    struct Case {
        bool inFront;
        int32_t ticks;
    };
    // In front, the Escape tapped before tick 3 ends the run at that tick; behind, it is ignored
    // and all 10 ticks run, with nothing stopped or restored.
    for (const Case& c : {Case{true, 3}, Case{false, 10}}) {
        Start();
        platform::headless::SetOurWindowInFront(c.inFront);
        platform::headless::TapKeyBeforeTick(platform::VK_ESCAPE, 3);
        platform::headless::LimitTicks(10);
        platform::Application->Run();
        EXPECT_EQ(platform::headless::TicksDelivered(), c.ticks) << c.inFront;
        EXPECT_EQ(FrameCounter, 2 * c.ticks);
        // Escape also stops the music and restores the display.
        EXPECT_EQ(fake_music::StopCount(), c.inFront ? 1 : 0);
        EXPECT_EQ(CountOf(kRestore), c.inFront ? 1 : 0);
        platform::Application->Done();
    }
}

TEST_F(Lifecycle, EscapePressedNeedsTheKeyAndTheForeground) {
    Start();
    const platform::HWND window = Form1->Handle();
    EXPECT_FALSE(EscapePressed(window));
    // EscapePressed needs an Escape tap and the window in front, and reading a tap uses it up.
    platform::headless::TapKey(platform::VK_ESCAPE);
    EXPECT_TRUE(EscapePressed(window));
    EXPECT_FALSE(EscapePressed(window)) << "a tap is seen once";
    platform::headless::SetOurWindowInFront(false);
    platform::headless::TapKey(platform::VK_ESCAPE);
    EXPECT_FALSE(EscapePressed(window));
    // An Escape tapped while behind, followed by another key, is not reported once the window is
    // back in front.
    platform::headless::TapKey('A');
    platform::headless::SetOurWindowInFront(true);
    EXPECT_FALSE(EscapePressed(window));
}

TEST_F(Lifecycle, HidesThePointerOnceForTheWholeRun) {
    Start();
    // A single ShowCursor 0 leaves the count at -1, and it stays there through Close and Done
    // because ShowCursor 1 is never called.
    EXPECT_EQ(platform::headless::Cursor().showCount, -1);
    Form1->Close();
    platform::Application->Done();
    EXPECT_EQ(platform::headless::Cursor().showCount, -1);
    EXPECT_EQ(CountOf("ShowCursor 0"), 1);
    EXPECT_EQ(CountOf("ShowCursor 1"), 0);
}

TEST_F(Lifecycle, InstallsACopyOfTheFontOneByteLongerAndReleasesIt) {
    const AssetBytes font = FindAsset(kBannerFont);
    ASSERT_NE(font.data, nullptr);
    Start();
    // The copy is one byte longer than the asset, with that byte 0; Done frees both the buffer and
    // the font handle.
    ASSERT_EQ(FontBufferSize, static_cast<int32_t>(font.size) + 1);
    ASSERT_NE(FontBuffer, nullptr);
    EXPECT_EQ(std::memcmp(FontBuffer, font.data, font.size), 0);
    EXPECT_EQ(FontBuffer[font.size], 0);
    EXPECT_NE(FontHandle, nullptr);
    platform::Application->Done();
    EXPECT_EQ(FontBuffer, nullptr);
    EXPECT_EQ(FontHandle, nullptr);
}

TEST_F(Lifecycle, TheStoredDescriptionBuildsTheWindow) {
    Start();
    // Values stored with the form: the caption, a Timer1 interval of 25 with the timer enabled,
    // the hidden glyph sheet at left 168, the Tahoma font and a 32-wide icon. FrameCounter is
    // still 0 before any tick.
    EXPECT_EQ(Form1->Caption, "QuorVintalex");
    EXPECT_EQ(Form1->Timer1->Interval, 25u);
    EXPECT_TRUE(Form1->Timer1->Enabled);
    EXPECT_TRUE(Form1->Image1->Visible);
    EXPECT_TRUE(Form1->Image2->Visible);
    EXPECT_FALSE(Form1->Image3->Visible);
    EXPECT_EQ(Form1->Image3->Left, 168);
    EXPECT_EQ(Form1->Image3->Width, 329);
    EXPECT_EQ(Form1->Font.name, "Tahoma");
    ASSERT_NE(Form1->Icon, nullptr);
    EXPECT_EQ(Form1->Icon->Width(), 32);
    EXPECT_EQ(FrameCounter, 0);
}

TEST(Application, WithoutADisplayFailsToStart) {
    platform::headless::Reset({800, 600, 60});
    platform::headless::SimulateNoDisplay();
    // Without a display, Initialize fails and leaves a non-empty error; the second Reset restores
    // a display for the tests that follow.
    EXPECT_FALSE(platform::Application->Initialize());
    EXPECT_FALSE(platform::Application->InitializeError().empty());
    platform::headless::Reset({800, 600, 60});
}

TEST(Application, ChangeDisplayModeAsksForSizeAndRateOnly) {
    platform::headless::Reset({1024, 768, 60});
    platform::headless::OfferMode({640, 480, 75});
    // Only the offered 640x480 at 75 succeeds and changes Screen->Width. The refused 800x600
    // request is still logged, with flags 0 for its false argument, and the width stays 640.
    EXPECT_TRUE(ChangeDisplayMode(640, 480, 75, true));
    EXPECT_EQ(Calls().back(), "ChangeDisplaySettingsA 640x480@75 fields 5767168 flags 4");
    EXPECT_EQ(platform::Screen->Width(), 640);
    EXPECT_FALSE(ChangeDisplayMode(800, 600, 60, false));
    EXPECT_EQ(Calls().back(), "ChangeDisplaySettingsA 800x600@60 fields 5767168 flags 0");
    EXPECT_EQ(platform::Screen->Width(), 640);
}

}  // namespace
}  // namespace demo_test
