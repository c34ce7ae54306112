/*
 * Holds the window's stored layout and builds TForm1 from it. The member initialiser list creates
 * the three images and the timer in declaration order, before any description field is read. The
 * constructor then copies geometry, caption, colour and font, loads the icon and pictures from
 * embedded assets, and binds each stored member-function pointer to this form through a lambda.
 */
#include "form1_description.h"

namespace demo1 {

namespace {
constexpr uint8_t DEFAULT_CHARSET = 1;
}

const Form1Description kForm1Description = {
    .left = 1529,
    .top = 248,
    .width = 519,
    .height = 173,
    .caption = "QuorVintalex",
    .color = platform::clBtnFace,
    .font = {DEFAULT_CHARSET, platform::clWindowText, -11, "Tahoma"},
    .icon = &kProgramIcon,
    .oldCreateOrder = false,
    .pixelsPerInch = 96,
    .textHeight = 13,
    .onCreate = &TForm1::FormCreate,
    .onClose = &TForm1::FormClose,
    .onDestroy = &TForm1::FormDestroy,
    .image1 = {8, 8, 105, 89, &kLogo, true},
    .image2 = {120, 8, 41, 89, nullptr, true},
    .timer1 = {25, true, &TForm1::Timer1Timer},
    .image3 = {168, 8, 329, 137, &kGlyphSheet, false},
};

namespace {

void LoadImage(TImage& image, const ImageDescription& stored) {
    image.Left = stored.left;
    image.Top = stored.top;
    image.Width = stored.width;
    image.Height = stored.height;
    image.Visible = stored.visible;
    // An image with no stored picture (Image2 here) is left without one; only the other two get a
    // decoded asset.
    if (stored.picture != nullptr) image.SetPicture(LoadPicture(*stored.picture));
}

// A font height in pixels back to points, at the description's resolution.
int32_t HeightToPoints(int32_t height, int32_t pixelsPerInch) {
    const int32_t pixels = height < 0 ? -height : height;
    // Rounds to nearest: height -11 at 96 ppi gives (11 * 72 + 48) / 96 = 840 / 96 = 8 points. A
    // resolution of zero or below yields 0.
    return pixelsPerInch > 0 ? (pixels * 72 + pixelsPerInch / 2) / pixelsPerInch : 0;
}

}  // namespace

// The initialiser order matches the members' declaration order, so each pointer gets the object
// created for it.
TForm1::TForm1() : Image1(AddImage()), Image2(AddImage()), Timer1(AddTimer()), Image3(AddImage()) {
    const Form1Description& stored = kForm1Description;
    Left = stored.left;
    Top = stored.top;
    Width = stored.width;
    Height = stored.height;
    Caption = stored.caption;
    Color = stored.color;
    Font = {stored.font.name, HeightToPoints(stored.font.height, stored.pixelsPerInch), stored.font.color};
    if (stored.icon != nullptr) Icon = LoadPicture(*stored.icon);
    // The handler pointer is captured by value, and each lambda calls it on this form. The same
    // pattern serves OnClose, OnDestroy and the timer.
    OnCreate = [this, handler = stored.onCreate](TObject* sender) { (this->*handler)(sender); };
    OnClose = [this, handler = stored.onClose](TObject* sender, TCloseAction& action) {
        (this->*handler)(sender, action);
    };
    OnDestroy = [this, handler = stored.onDestroy](TObject* sender) { (this->*handler)(sender); };
    LoadImage(*Image1, stored.image1);
    LoadImage(*Image2, stored.image2);
    Timer1->Interval = stored.timer1.interval;
    // The timer starts when the description says it is enabled, so ticks may arrive as soon as the
    // message loop runs.
    Timer1->Enabled = stored.timer1.enabled;
    Timer1->OnTimer = [this, handler = stored.timer1.onTimer](TObject* sender) { (this->*handler)(sender); };
    LoadImage(*Image3, stored.image3);
}

}  // namespace demo1
