// Every way a run ends, Escape, the system's close command, SIGINT and
// SIGTERM, at any moment from start-up to shut-down: the music is stopped
// and then the display mode restored, each exactly once, and the message
// loop returns.
#include <functional>
#include <string>

#include "demo_fixture.h"

namespace demo_test {
namespace {

using namespace demo1;
using platform::headless::Calls;

const std::string kSwitchTo800x600 = "ChangeDisplaySettingsA 800x600@60 fields 5767168 flags 4";
const std::string kRestore = "ChangeDisplaySettingsA restore";
const std::string kLoad = "ModPlay 34050 1";
const std::string kStop = "ModStop";
constexpr int32_t kTickLimit = 20;

int32_t CountOf(const std::string& entry) {
    return static_cast<int32_t>(std::count(Calls().begin(), Calls().end(), entry));
}

int32_t IndexOf(const std::string& entry) {
    const auto it = std::find(Calls().begin(), Calls().end(), entry);
    return it == Calls().end() ? -1 : static_cast<int32_t>(it - Calls().begin());
}

class Exits : public DemoWindow {
protected:
    // The program entry up to the end of the message loop, on a screen the
    // demo switches from 1024x768 to 800x600; `script` says what happens
    // during the run.
    void RunProgram(const std::function<void()>& script, bool musicStarts = true) {
        platform::headless::Reset({1024, 768, 60});
        platform::headless::OfferMode({800, 600, 60});
        platform::headless::LimitTicks(kTickLimit);
        fake_music::Reset(musicStarts);
        script();
        ASSERT_TRUE(platform::Application->Initialize());
        platform::Application->CreateForm(Form1);
        platform::Application->Run();
    }
};

using platform::VK_ESCAPE;
using namespace platform::headless;

TEST_F(Exits, EveryWayOutStopsTheMusicThenRestoresTheDisplayOnce) {
    struct Case {
        const char* way;
        std::function<void()> script;
        int32_t framesDrawn;
        bool musicStarts = true;
    };
    const Case cases[] = {
        {"Escape", [] { TapKeyBeforeTick(VK_ESCAPE, 3); }, 3},
        {"close request", [] { RequestCloseBeforeTick(3); }, 2},
        {"SIGINT", [] { RaiseSignalBeforeTick(SIGINT, 3); }, 2},
        {"SIGTERM", [] { RaiseSignalBeforeTick(SIGTERM, 3); }, 2},
        {"SIGINT then SIGTERM",
         [] {
             RaiseSignalBeforeTick(SIGINT, 3);
             RaiseSignalBeforeTick(SIGTERM, 3);
         },
         2},
        {"SIGTERM and Escape at one tick",
         [] {
             TapKeyBeforeTick(VK_ESCAPE, 3);
             RaiseSignalBeforeTick(SIGTERM, 3);
         },
         2},
        {"SIGTERM during the mode change", [] { RaiseSignalDuring(SIGTERM, kSwitchTo800x600); }, 0},
        {"SIGINT while the tune loads", [] { RaiseSignalDuring(SIGINT, kLoad); }, 0},
        {"SIGTERM while a close request stops the music",
         [] {
             RequestCloseBeforeTick(3);
             RaiseSignalDuring(SIGTERM, kStop);
         },
         2},
        {"SIGINT while Escape restores the display",
         [] {
             TapKeyBeforeTick(VK_ESCAPE, 3);
             RaiseSignalDuring(SIGINT, kRestore);
         },
         3},
        {"SIGTERM while the music stops, then SIGINT while the display is restored",
         [] {
             RaiseSignalBeforeTick(SIGTERM, 5);
             RaiseSignalDuring(SIGTERM, kStop);
             RaiseSignalDuring(SIGINT, kRestore);
         },
         4},
        {"SIGTERM with no music playing", [] { RaiseSignalBeforeTick(SIGTERM, 3); }, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        RunProgram(c.script, c.musicStarts);
        EXPECT_TRUE(platform::Application->Terminated());
        EXPECT_EQ(FrameCounter, 2 * c.framesDrawn);
        EXPECT_EQ(fake_music::StopCount(), c.musicStarts ? 1 : 0);
        EXPECT_EQ(CountOf(kRestore), 1);
        if (c.musicStarts) {
            EXPECT_LT(IndexOf(kStop), IndexOf(kRestore));
        }
        EXPECT_EQ(platform::Screen->Width(), 1024) << "the stored mode is back";
        platform::Application->Done();
        EXPECT_EQ(fake_music::StopCount(), c.musicStarts ? 1 : 0);
        EXPECT_EQ(CountOf(kRestore), 1);
    }
}

// A script's background job is started with SIGINT ignored, so that the
// terminal's interrupt reaches only the script; the demo keeps it that way.
TEST_F(Exits, ASignalIgnoredAtStartStaysIgnored) {
    RunProgram([] {
        signal(SIGINT, SIG_IGN);
        RaiseSignalBeforeTick(SIGINT, 3);
        RaiseSignalBeforeTick(SIGTERM, 6);
    });
    EXPECT_EQ(FrameCounter, 2 * 5) << "only SIGTERM ended the run";
    EXPECT_EQ(fake_music::StopCount(), 1);
    EXPECT_EQ(CountOf(kRestore), 1);
}

// Sent before the program had a handler, while the signal was blocked: it
// waited, and the run ends as soon as it can, before the first frame.
TEST_F(Exits, ASignalWaitingAtStartEndsTheRunBeforeTheFirstFrame) {
    RunProgram([] {
        sigset_t terminate;
        sigemptyset(&terminate);
        sigaddset(&terminate, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &terminate, nullptr);
        raise(SIGTERM);
    });
    EXPECT_EQ(FrameCounter, 0);
    EXPECT_EQ(IndexOf(kSwitchTo800x600), 1) << "start-up ran in full";
    EXPECT_EQ(fake_music::StopCount(), 1);
    EXPECT_EQ(CountOf(kRestore), 1);
    EXPECT_LT(IndexOf(kStop), IndexOf(kRestore));
}

}  // namespace
}  // namespace demo_test
