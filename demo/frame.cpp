// One frame per timer tick: checkerboard, banner, scroller, composite,
// present, and the look for Escape.
#include <cmath>

#include "demo1.h"

namespace demo1 {

using namespace platform;

namespace {

constexpr TColor kBackground = Rgb(0, 0, 128);
constexpr TColor kSquare = Rgb(0, 0, 64);
constexpr int32_t kSquareSize = 30;
// Each 60-pixel tile gets two dark 30-pixel squares on its diagonal, top-left and bottom-right,
// which together make the checkerboard.
constexpr int32_t kTileSize = 60;
constexpr int32_t kBannerLinePitch = 25;
constexpr int32_t kBannerLeft = 10;
constexpr int32_t kBannerTop = 10;
// Font lookup compares family names without spaces, hyphens or case, so this matches a family
// named either way.
constexpr const char* kBannerFace = "Share-TechMono";
constexpr int32_t kBannerPoints = 18;

int32_t CeilDiv(int32_t value, int32_t divisor) {
    // Rounds up for positive values (402 / 60 gives 7) and truncates toward zero otherwise (-70 /
    // 60 gives -1, which is also the ceiling).
    return value > 0 ? (value + divisor - 1) / divisor : -(-value / divisor);
}

int32_t Round(double value) { return static_cast<int32_t>(std::lround(value)); }

// The grid starts above and left of the surface and runs past its right and
// bottom edges whatever the drift.
void DrawCheckerboard(TCanvas& canvas, int32_t driftX, int32_t driftY, int32_t rows, int32_t columns) {
    for (int32_t i = 1; i <= rows; ++i) {
        for (int32_t j = 1; j <= columns; ++j) {
            const int32_t x = kTileSize * (j - 1) - driftX;
            const int32_t y = kTileSize * (i - 1) - driftY;
            canvas.FillRect({x, y, x + kSquareSize, y + kSquareSize}, kSquare);
            canvas.FillRect({x + kSquareSize, y + kSquareSize, x + kTileSize, y + kTileSize}, kSquare);
        }
    }
}

void DrawBannerText(TCanvas& canvas, int32_t left, int32_t top) {
    for (int32_t k = 0; k < static_cast<int32_t>(BannerLines.size()); ++k)
        canvas.TextOut(left, kBannerLinePitch * k + top, BannerLines[static_cast<std::size_t>(k)]);
}

}  // namespace

// At n = 0 this is 0 + 50 + 0 = 50. The n % 180 term adds a steady leftward slide that resets
// every 90 frames, since n grows by 2 per frame.
int32_t DriftX(int32_t n) { return Round(20 * std::sin(n / 8.0)) + 50 + n % 180; }
// Ranges over 30..70.
int32_t DriftY(int32_t n) { return Round(20 * std::cos(n / 8.0)) + 50; }

// A triangle from 0 up to 200 and back over 400 counter units.
int32_t PulseLevel(int32_t n) {
    // For example, n = 250 gives g = 250, which folds back to 400 - 250 = 150.
    const int32_t g = n % 400;
    return g >= 200 ? 400 - g : g;
}

TColor ShadowColour(int32_t g) { return Rgb(0, 64 * g / 100, 0); }
// At the peak g = 200 the face is (128, 192, 255), and 1275 * 200 / 1000 lands exactly on 255.
TColor FaceColour(int32_t g) { return Rgb(64 * g / 100, 96 * g / 100, 1275 * g / 1000); }

bool EscapePressed(HWND window) {
    // Any nonzero key state counts as pressed. The key is ignored while another window is in the
    // foreground.
    if (GetAsyncKeyState(VK_ESCAPE) == 0) return false;
    return GetForegroundWindow() == window;
}

void TForm1::Timer1Timer(TObject* /*Sender*/) {
    // Pins the pointer to the window centre each frame.
    SetCursorPos(Width / 2, Height / 2);
    // Wraps instead of overflowing after months of running.
    FrameCounter = static_cast<int32_t>(static_cast<uint32_t>(FrameCounter) + 2);
    const int32_t n = FrameCounter;
    const int32_t frameWidth = Image2->Width;
    const int32_t frameHeight = Image2->Height;

    TCanvas& back = BackBuffer->Canvas();
    // The rectangle is the whole window, which is larger than the buffer; FillRect clips it to the
    // surface.
    back.FillRect({0, 0, Width, Height}, kBackground);
    // The drift moves the grid left and up by up to 249 and 70 pixels, so the extra 10 columns and
    // 2 rows keep the right and bottom edges covered.
    DrawCheckerboard(back, DriftX(n), DriftY(n), CeilDiv(frameHeight, kTileSize) + 2,
                     CeilDiv(Screen->Width(), kTileSize) + 10);

    TCanvas& text = TextLayer->Canvas();
    // Black, so that the OR composite leaves the background untouched wherever no text is drawn.
    text.FillRect({0, 0, Width, Height}, clBlack);
    text.Font.name = kBannerFace;
    text.Font.size = kBannerPoints;
    const int32_t g = PulseLevel(n);
    text.Font.color = ShadowColour(g);
    // The shadow goes one pixel down and right first, and the face is drawn over it.
    DrawBannerText(text, kBannerLeft + 1, kBannerTop + 1);
    text.Font.color = FaceColour(g);
    DrawBannerText(text, kBannerLeft, kBannerTop);

    DrawScroller(ScrollMessage, n);

    // SRCPAINT ORs the text layer's pixels into the background, so lit text pixels add their bits
    // to the checkerboard.
    back.CopyMode = SRCPAINT;
    back.CopyRect({0, 0, TextLayer->Width(), TextLayer->Height()}, text,
                  {0, 0, TextLayer->Width(), TextLayer->Height()});
    TCanvas& shown = Image2->Picture().Canvas();
    shown.CopyMode = SRCCOPY;
    // Only the frame-sized area reaches Image2's picture.
    shown.CopyRect({0, 0, frameWidth, frameHeight}, back, {0, 0, frameWidth, frameHeight});

    // The tune and display mode are restored before the application is asked to end.
    if (EscapePressed(Handle())) {
        StopMusicAndRestoreDisplay();
        Application->Terminate();
    }
}

}  // namespace demo1
