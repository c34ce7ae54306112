// Start-up and shut-down of the window: the private banner font, the
// display mode, the layout, and the tune.
#include <cstdlib>
#include <cstring>

#include "assets.h"
#include "demo1.h"
#include "modplayer.h"
#include "music.h"

namespace demo1 {

using namespace platform;

TForm1* Form1 = nullptr;
std::unique_ptr<TBitmap> BackBuffer;
std::unique_ptr<TBitmap> TextLayer;
int32_t FrameCounter = 0;
uint8_t* FontBuffer = nullptr;
int32_t FontBufferSize = 0;
HANDLE FontHandle = nullptr;
bool MusicStarted = false;

namespace {

constexpr int32_t kModeWidth = 800;
constexpr int32_t kModeHeight = 600;
constexpr uint8_t kModeRefreshRate = 60;
constexpr int32_t kLogoWidth = 686;
constexpr int32_t kLogoHeight = 79;
constexpr int32_t kLogoTop = 10;
constexpr int32_t kFrameTop = 99;
constexpr int32_t kFrameMargins = 198;  // 99 rows above the frame, 99 below

int32_t FloorHalf(int32_t value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

// Without the embedded font nothing is installed and the banner falls back
// to another face.
void InstallBannerFont() {
    const AssetBytes font = FindAsset(kBannerFont);
    if (font.data == nullptr) return;
    FontBufferSize = static_cast<int32_t>(font.size) + 1;
    FontBuffer = static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(FontBufferSize), 1));
    if (FontBuffer == nullptr) return;
    std::memcpy(FontBuffer, font.data, font.size);
    uint32_t fontsAdded = 1;
    FontHandle = AddFontMemResourceEx(FontBuffer, static_cast<uint32_t>(FontBufferSize), nullptr, &fontsAdded);
}

void SwitchTo800x600() {
    if (Screen->Width() != kModeWidth || Screen->Height() != kModeHeight)
        ChangeDisplayMode(kModeWidth, kModeHeight, kModeRefreshRate, true);
}

void StartMusic() {
    const AssetBytes tune = FindAsset(kTune);
    MusicStarted = music::Play(tune.data, tune.size, mfMemory) != nullptr;
}

}  // namespace

bool ChangeDisplayMode(int32_t width, int32_t height, uint8_t refreshRate, bool temporary) {
    DEVMODEA mode;
    EnumDisplaySettingsA(nullptr, 0, &mode);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode.dmDisplayFrequency = refreshRate;
    mode.dmPelsWidth = static_cast<uint32_t>(width);
    mode.dmPelsHeight = static_cast<uint32_t>(height);
    return ChangeDisplaySettingsA(&mode, temporary ? CDS_FULLSCREEN : 0) == DISP_CHANGE_SUCCESSFUL;
}

void TForm1::FormCreate(TObject* /*Sender*/) {
    InstallBannerFont();
    ShowCursor(false);
    SwitchTo800x600();

    // The size in force now, whatever became of the switch.
    const int32_t width = Screen->Width();
    const int32_t height = Screen->Height();
    Color = clBlack;
    BorderStyle = TFormBorderStyle::bsNone;
    Left = 0;
    Top = 0;
    Width = width;
    Height = height;
    WindowState = TWindowState::wsMaximized;

    Image1->SetBounds(FloorHalf(width - kLogoWidth), kLogoTop, kLogoWidth, kLogoHeight);
    Image2->SetBounds(0, kFrameTop, width, height - kFrameMargins);
    BackBuffer = std::make_unique<TBitmap>(width, height - kFrameMargins);
    TextLayer = std::make_unique<TBitmap>(width, height - kFrameMargins);
    FrameCounter = 0;
    DoubleBuffered = true;

    StartMusic();
}

void StopMusicAndRestoreDisplay() {
    if (MusicStarted) music::Stop();
    MusicStarted = false;
    ChangeDisplaySettingsA(nullptr, 0);
}

// The action stays as it is, so closing the window ends the program.
void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) { StopMusicAndRestoreDisplay(); }

void TForm1::FormDestroy(TObject* /*Sender*/) {
    std::free(FontBuffer);
    FontBuffer = nullptr;
    RemoveFontMemResourceEx(FontHandle);
    FontHandle = nullptr;
}

}  // namespace demo1
