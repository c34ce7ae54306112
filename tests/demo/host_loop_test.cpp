// The message loop driven from outside, one message at a time, as a host
// that owns the loop (a browser's frame callback) drives it: the same run
// as the blocking loop gives.
#include <vector>

#include "demo_fixture.h"
#include "platform/backend.h"

namespace demo_test {
namespace {

using namespace demo1;
using platform::Application;
using platform::backend::Message;
using platform::backend::MessageKind;

// The tick message each Step is given; one tick advances FrameCounter by two, which is why the
// tests expect twice the tick count.
constexpr Message kTick{MessageKind::Tick, 0};

class HostLoop : public DemoWindow {};

TEST_F(HostLoop, StepsDrawWhatTheBlockingLoopDraws) {
    // Each tick count runs twice: first the blocking Run limited to that many ticks, then Start,
    // Step and Finish by hand. The hand-driven run must present as often and leave the same
    // pixels.
    for (int32_t frames : {1, 2, 7}) {
        Start();
        platform::headless::LimitTicks(frames);
        Application->Run();
        const std::vector<platform::TColor> blocking = platform::headless::PresentedPixels();
        const int32_t blockingPresents = platform::headless::PresentCount();
        Application->Done();

        Start();
        ASSERT_TRUE(Application->Start());
        EXPECT_TRUE(platform::headless::Window().shown);
        for (int32_t i = 0; i < frames; ++i) Application->Step(kTick);
        Application->Finish();
        EXPECT_EQ(FrameCounter, 2 * frames);
        EXPECT_EQ(platform::headless::PresentCount(), blockingPresents) << frames;
        EXPECT_TRUE(platform::headless::PresentedPixels() == blocking) << "after " << frames << " frames";
        Application->Done();
    }
}

TEST_F(HostLoop, StartsNothingWithoutAFormOrOnceTerminated) {
    platform::headless::Reset({800, 600, 60});
    ASSERT_TRUE(Application->Initialize());
    // Initialize without CreateForm leaves no form, so Start refuses.
    EXPECT_FALSE(Application->Start()) << "no form";
    Application->Done();

    Start();
    Form1->Close();
    // Form1->Close has ended the run, so Start refuses and the window is never shown.
    EXPECT_FALSE(Application->Start());
    EXPECT_FALSE(platform::headless::Window().shown);
}

TEST_F(HostLoop, StepsEndWithTheRun) {
    struct Case {
        const char* how;
        Message last;
    };
    for (const Case& c :
         {Case{"close request", {MessageKind::CloseRequest, 0}}, Case{"quit", {MessageKind::Quit, 0}}}) {
        Start();
        ASSERT_TRUE(Application->Start());
        Application->Step(kTick);
        // Either message ends the run; the tick before it counted 2 frames, and the tick after
        // must add none.
        Application->Step(c.last);
        EXPECT_TRUE(Application->Terminated()) << c.how;
        Application->Step(kTick);
        EXPECT_EQ(FrameCounter, 2) << "a step after the end draws nothing: " << c.how;
        Application->Done();
    }
}

TEST_F(HostLoop, EscapeEndsTheRunAtItsFrame) {
    Start();
    ASSERT_TRUE(Application->Start());
    Application->Step(kTick);
    platform::headless::TapKey(platform::VK_ESCAPE);
    Application->Step(kTick);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(fake_music::StopCount(), 1);
    // Escape is seen during the second tick, which still draws its frames, so the counter reaches
    // 4 and the music stops once.
    EXPECT_EQ(FrameCounter, 4);
}

TEST_F(HostLoop, FinishStopsTheTimers) {
    Start();
    ASSERT_TRUE(Application->Start());
    Application->Finish();
    // With no timer left to tick, the next message waited for is Quit rather than a tick.
    EXPECT_EQ(platform::backend::WaitMessage().kind, MessageKind::Quit) << "no timer left to tick";
}

}  // namespace
}  // namespace demo_test
