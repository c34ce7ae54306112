// The demo's window: a full-screen frame of a drifting checkerboard, a
// pulsing banner and a sine scroller, drawn every 25 ms while the embedded
// tune plays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/fonts.h"
#include "platform/forms.h"
#include "platform/graphics.h"
#include "platform/system.h"

namespace demo1 {

using platform::TBitmap;
using platform::TCloseAction;
using platform::TImage;
using platform::TObject;
using platform::TTimer;

class TForm1 : public platform::TForm {
public:
    TImage* Image1;  // the logo
    TImage* Image2;  // each finished frame
    TTimer* Timer1;  // frame clock
    TImage* Image3;  // hidden; its picture is the glyph sheet

    TForm1();  // loads the stored description and wires the handlers

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void Timer1Timer(TObject* Sender);
};

// Unit state, alive for the whole run.
extern TForm1* Form1;
extern std::unique_ptr<TBitmap> BackBuffer;  // background and composite of a frame
extern std::unique_ptr<TBitmap> TextLayer;   // banner and scroller on black
extern int32_t FrameCounter;                 // +2 per frame; the first frame has 2
extern uint8_t* FontBuffer;                  // zero-filled copy of the banner font
extern int32_t FontBufferSize;               // the font's size plus 1
extern platform::HANDLE FontHandle;
extern bool MusicStarted;  // the tune is playing: started, and not stopped yet

// Lifecycle.
bool ChangeDisplayMode(int32_t width, int32_t height, uint8_t refreshRate, bool temporary);
// Stops the tune if it plays and returns the display to its stored mode.
void StopMusicAndRestoreDisplay();

// Frame renderer.
extern const std::array<std::string_view, 10> BannerLines;
int32_t DriftX(int32_t n);
int32_t DriftY(int32_t n);
int32_t PulseLevel(int32_t n);
platform::TColor ShadowColour(int32_t pulseLevel);
platform::TColor FaceColour(int32_t pulseLevel);
bool EscapePressed(platform::HWND window);

// Sine scroller.
extern const std::string_view ScrollMessage;
extern const std::string_view GlyphMap;
struct TPoint {
    int32_t x, y;
};
extern const std::array<TPoint, 50> GlyphCells;
void DrawScroller(std::string_view text, int32_t n);
// Its two halves: the text in the glyph rows, then the standing wave.
void DrawScrollText(std::string_view text, int32_t n);
void BendScrollBand();
int32_t ScrollStart(int32_t n, int32_t length, int32_t screenWidth);
int32_t GlyphIndex(char ch);        // cell of the character's glyph, or -1
int32_t WaveShift(int32_t column);  // rows the two-pixel column c moves down

}  // namespace demo1
