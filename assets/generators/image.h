// Pictures as the image generators draw them: RGB pixels, then palettised.
#pragma once

#include <cstdint>
#include <vector>

namespace assets {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour `part` / `whole` of the way from a to b.
inline Rgb Mix(Rgb a, Rgb b, int part, int whole) {
    auto mix = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * part / whole); };
    return Rgb{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

struct RgbImage {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // row by row from the top

    RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
    Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct IndexedImage {
    int width = 0, height = 0;
    int bitsPerPixel = 8;          // 4 or 8
    std::vector<Rgb> palette;      // 2^bitsPerPixel entries
    std::vector<uint8_t> indices;  // row by row from the top
};

// Palettises `image` exactly: the palette begins with `preset` and takes
// every other colour in the order the rows first show it, then is filled up
// with black. Throws if the colours do not fit.
IndexedImage Palettise(const RgbImage& image, int bitsPerPixel, const std::vector<Rgb>& preset);

// A Windows bitmap file (BITMAPINFOHEADER, uncompressed, rows bottom-up)
// with the image's palette.
std::vector<uint8_t> EncodeBmp(const IndexedImage& image);

// An icon file with the one image of a BMP file that EncodeBmp wrote: its
// bitmap, twice as high for the mask that follows it, all opaque.
std::vector<uint8_t> EncodeIco(const std::vector<uint8_t>& bmp);

}  // namespace assets
