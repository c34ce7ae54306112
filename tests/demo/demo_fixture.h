// Starts the demo window on the headless backend and takes it down again.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>

#include "demo1.h"
#include "fake_music.h"
#include "platform/forms.h"
#include "platform/headless/headless.h"

namespace demo_test {

using platform::headless::DisplayMode;

// The application catches SIGINT and SIGTERM for good; a test starts from
// their default handling and gives the test program its own back.
class StopSignalsKept {
public:
    StopSignalsKept() {
        pthread_sigmask(SIG_SETMASK, nullptr, &mask_);
        for (int i = 0; i < 2; ++i) {
            struct sigaction defaults {};
            defaults.sa_handler = SIG_DFL;
            sigaction(kSignals[i], &defaults, &actions_[i]);
        }
    }
    // The mask first: a signal still waiting then meets the application's
    // handler, not the default that would end the test program.
    ~StopSignalsKept() {
        pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
        for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &actions_[i], nullptr);
    }

private:
    static constexpr int kSignals[2] = {SIGINT, SIGTERM};
    struct sigaction actions_[2];
    sigset_t mask_;
};

class DemoWindow : public ::testing::Test {
protected:
    // Runs the program entry up to the message loop: FormCreate has run.
    void Start(DisplayMode screen = {800, 600, 60}, bool musicStarts = true) {
        platform::headless::Reset(screen);
        fake_music::Reset(musicStarts);
        ASSERT_TRUE(platform::Application->Initialize());
        platform::Application->CreateForm(demo1::Form1);
    }
    void TearDown() override { platform::Application->Done(); }

    StopSignalsKept signalsKept_;

    // Draws frames as the timer would.
    static void Frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) demo1::Form1->Timer1Timer(demo1::Form1->Timer1);
    }
};

inline platform::TColor At(const platform::TBitmap& bitmap, int32_t x, int32_t y) { return bitmap.Pixel(x, y); }

}  // namespace demo_test
