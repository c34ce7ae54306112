// Starts the demo window on the headless backend and takes it down again.
#pragma once

#include <gtest/gtest.h>

#include "demo1.h"
#include "fake_music.h"
#include "platform/forms.h"
#include "platform/headless/headless.h"

namespace demo_test {

using platform::headless::DisplayMode;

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

    // Draws frames as the timer would.
    static void Frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) demo1::Form1->Timer1Timer(demo1::Form1->Timer1);
    }
};

inline platform::TColor At(const platform::TBitmap& bitmap, int32_t x, int32_t y) { return bitmap.Pixel(x, y); }

}  // namespace demo_test
