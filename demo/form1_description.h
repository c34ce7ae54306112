// The window's stored description: what TForm1 is built from before its
// create handler runs.
#pragma once

#include <cstdint>

#include "assets.h"
#include "demo1.h"

namespace demo1 {

struct FontDescription {
    uint8_t charset;
    platform::TColor color;
    int32_t height;  // negative: character height in pixels
    const char* name;
};

struct ImageDescription {
    int32_t left, top, width, height;
    const AssetName* picture;  // null: no stored picture
    bool visible;
};

struct TimerDescription {
    uint32_t interval;
    bool enabled;
    void (TForm1::*onTimer)(TObject*);
};

struct Form1Description {
    int32_t left, top, width, height;
    const char* caption;
    platform::TColor color;
    FontDescription font;
    const AssetName* icon;
    bool oldCreateOrder;  // false: OnCreate runs once every member exists
    int32_t pixelsPerInch;
    int32_t textHeight;
    void (TForm1::*onCreate)(TObject*);
    void (TForm1::*onClose)(TObject*, TCloseAction&);
    void (TForm1::*onDestroy)(TObject*);
    ImageDescription image1;
    ImageDescription image2;
    TimerDescription timer1;
    ImageDescription image3;
};

extern const Form1Description kForm1Description;

}  // namespace demo1
