// Pixel grids and the three ways the demo draws into them: fill, transparent
// text, and same-size copy with SRCCOPY or SRCPAINT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// 0x00RRGGBB: the byte order of an XRGB8888 surface, so a whole row can be
// handed to the display as it is and OR works on all channels at once.
using TColor = uint32_t;

constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF); }
constexpr uint8_t RedOf(TColor c) { return static_cast<uint8_t>(c >> 16); }
constexpr uint8_t GreenOf(TColor c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t BlueOf(TColor c) { return static_cast<uint8_t>(c); }

constexpr TColor clBlack = Rgb(0, 0, 0);
constexpr TColor clBtnFace = Rgb(240, 240, 240);
constexpr TColor clWindowText = Rgb(0, 0, 0);

// Half-open: covers left <= x < right, top <= y < bottom.
struct TRect {
    int32_t left, top, right, bottom;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

enum class TCopyMode { cmSrcCopy, cmSrcPaint };
constexpr TCopyMode SRCCOPY = TCopyMode::cmSrcCopy;
constexpr TCopyMode SRCPAINT = TCopyMode::cmSrcPaint;

struct TFont {
    std::string name;  // family name; case, spaces and hyphens do not matter
    int32_t size = 8;  // points
    TColor color = clWindowText;
};

class GlyphCache;
class TBitmap;

class TCanvas {
public:
    explicit TCanvas(TBitmap& surface) : surface_(surface) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont Font;
    TCopyMode CopyMode = SRCCOPY;

    void FillRect(const TRect& area, TColor color);
    // Draws only the glyphs' pixels (transparent background); (x, y) is the
    // top-left corner of the first character cell.
    void TextOut(int32_t x, int32_t y, std::string_view text);
    // `dest` and `sourceArea` must have the same size; otherwise nothing is
    // drawn. Pixels whose source or destination lies outside its surface are
    // left alone. Overlapping areas of one surface copy as if read first.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceArea);

private:
    GlyphCache* CurrentFace();

    TBitmap& surface_;
    GlyphCache* face_ = nullptr;
    std::string faceName_;
    int32_t faceSize_ = 0;
    uint32_t faceGeneration_ = 0;
};

class TBitmap {
public:
    TBitmap(int32_t width, int32_t height);  // black
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // Decodes a BMP file held in memory; null when it is not one.
    static std::unique_ptr<TBitmap> FromBmp(const void* data, std::size_t size);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    TCanvas& Canvas() { return canvas_; }
    const TCanvas& Canvas() const { return canvas_; }

    TColor Pixel(int32_t x, int32_t y) const { return pixels_[Index(x, y)]; }
    TColor* Row(int32_t y) { return &pixels_[Index(0, y)]; }
    const TColor* Row(int32_t y) const { return &pixels_[Index(0, y)]; }

    // Counts the drawing operations, so a control showing the bitmap can
    // tell that it needs repainting.
    uint32_t ChangeCount() const { return changeCount_; }
    void Changed() { ++changeCount_; }

private:
    std::size_t Index(int32_t x, int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int32_t width_;
    int32_t height_;
    std::vector<TColor> pixels_;
    uint32_t changeCount_ = 0;
    TCanvas canvas_;
};

}  // namespace platform
