// Fonts installed from memory for this process only, looked up by family
// name, and rasterised glyphs cached per face and size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What AddFontMemResourceEx hands out; null when nothing was installed.
struct FontResource;
using HANDLE = FontResource*;

// Copies the font file, so the caller may free its buffer afterwards.
// Faces become visible to this process only, under their family names.
HANDLE AddFontMemResourceEx(const void* data, uint32_t size, void* reserved, uint32_t* fontsAdded);
bool RemoveFontMemResourceEx(HANDLE handle);

// Screen pixels per inch; fonts are sized in points against it.
constexpr int32_t kPixelsPerInch = 96;
// A font of `points` has an em of this many pixels (18 pt -> 24 px).
int32_t PointsToPixels(int32_t points);

struct RasterGlyph {
    int32_t left = 0;  // from the pen position to the first coverage column
    int32_t top = 0;   // from the baseline up to the first coverage row
    int32_t width = 0;
    int32_t rows = 0;
    int32_t advance = 0;  // whole pixels to the next character
    uint32_t offset = 0;  // first coverage byte in the cache's store
};

// One face at one pixel size. Glyphs are rasterised on first use and kept,
// so drawing the same text again costs only the blending.
class GlyphCache {
public:
    GlyphCache(void* face, int32_t pixelHeight);
    int32_t Ascent() const { return ascent_; }  // cell top to baseline, pixels
    const RasterGlyph& Glyph(uint8_t code);
    const uint8_t* Coverage(const RasterGlyph& glyph) const { return coverage_.data() + glyph.offset; }
    const void* Face() const { return face_; }
    int32_t PixelHeight() const { return pixelHeight_; }

private:
    void Rasterise(uint8_t code);

    void* face_;  // FT_Face, owned by its registration
    int32_t pixelHeight_;
    int32_t ascent_ = 0;
    bool ready_[256] = {};
    RasterGlyph glyphs_[256];
    std::vector<uint8_t> coverage_;
};

// The face registered under `family` (ignoring case, spaces and hyphens);
// when there is none, a fallback monospaced face; null when no face at all.
GlyphCache* FindFace(std::string_view family, int32_t pixelHeight);

// Changes whenever fonts are added or removed, so that a face found earlier
// is looked up again.
uint32_t FontGeneration();

// Family-name key: lower case, without spaces and hyphens.
std::string NormaliseFamily(std::string_view family);

}  // namespace platform
