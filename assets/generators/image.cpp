/*
 * Turns RGB pictures into indexed ones and serialises them. Palettise maps each pixel to a palette
 * index. EncodeBmp writes the result as a bottom-up 4- or 8-bit bitmap. EncodeIco repackages such
 * bitmap bytes as a one-image icon by reading fields back from fixed offsets, so it depends on
 * EncodeBmp's header layout. Put16 and Put32 write every multi-byte field little-endian.
 */
#include "image.h"

#include <algorithm>
#include <stdexcept>

namespace assets {

IndexedImage Palettise(const RgbImage& image, int bitsPerPixel, const std::vector<Rgb>& preset) {
    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    out.bitsPerPixel = bitsPerPixel;
    out.palette = preset;
    // 16 entries for 4 bits, 256 for 8, so every index fits a uint8_t.
    std::size_t capacity = std::size_t{1} << bitsPerPixel;
    out.indices.reserve(image.pixels.size());
    for (const Rgb& colour : image.pixels) {
        // Linear search for each pixel, so the cost grows with pixels times palette size.
        auto found = std::find(out.palette.begin(), out.palette.end(), colour);
        if (found == out.palette.end()) {
            if (out.palette.size() == capacity) throw std::runtime_error("picture has too many colours");
            out.palette.push_back(colour);
            found = out.palette.end() - 1;
        }
        out.indices.push_back(static_cast<uint8_t>(found - out.palette.begin()));
    }
    // Padded with black so the file always carries 2^bits entries.
    out.palette.resize(capacity, Rgb{});
    return out;
}

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const IndexedImage& image) {
    constexpr uint32_t kFileHeader = 14, kInfoHeader = 40, kPixelsPerMetre = 3780;  // 96 dpi
    // Rows are padded to a multiple of 4 bytes: 686 pixels at 8 bits gives (5488 + 31) / 32 * 4 =
    // 688 bytes.
    uint32_t rowBytes = (static_cast<uint32_t>(image.width) * image.bitsPerPixel + 31) / 32 * 4;
    uint32_t paletteBytes = static_cast<uint32_t>(image.palette.size()) * 4;
    // 14 + 40 + 1024 = 1078 for a 256-entry palette.
    uint32_t dataOffset = kFileHeader + kInfoHeader + paletteBytes;
    uint32_t dataBytes = rowBytes * static_cast<uint32_t>(image.height);

    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, dataOffset + dataBytes);
    Put32(out, 0);
    Put32(out, dataOffset);
    Put32(out, kInfoHeader);
    Put32(out, static_cast<uint32_t>(image.width));
    Put32(out, static_cast<uint32_t>(image.height));  // positive: bottom-up rows
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(image.bitsPerPixel));
    Put32(out, 0);  // BI_RGB
    Put32(out, dataBytes);
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    // Colours used, then 0 important colours, meaning all.
    Put32(out, static_cast<uint32_t>(image.palette.size()));
    Put32(out, 0);
    // Palette entries are stored blue, green, red, then a zero byte.
    for (const Rgb& c : image.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        // Zero-filled, so padding bytes are zero and the nibble OR below starts clean.
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < image.width; ++x) {
            uint8_t index = image.indices[static_cast<std::size_t>(y) * image.width + x];
            if (image.bitsPerPixel == 8) {
                row[x] = index;
            } else {
                // Two pixels per byte, the even x in the high nibble.
                row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index & 0x0F);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<uint8_t> EncodeIco(const std::vector<uint8_t>& bmp) {
    constexpr uint32_t kFileHeader = 14, kIconDir = 6, kDirEntry = 16;
    // Little-endian read; bmp.at throws std::out_of_range on a buffer shorter than the header.
    auto get32 = [&](std::size_t at) {
        return static_cast<uint32_t>(bmp.at(at) | bmp.at(at + 1) << 8 | bmp.at(at + 2) << 16 | bmp.at(at + 3) << 24);
    };
    // File offsets of the info header's width, height, bit count and colours used, each 14 past
    // the info header's own offset.
    const uint32_t width = get32(18), height = get32(22), bits = bmp.at(28), colours = get32(46);
    const uint32_t maskRowBytes = (width + 31) / 32 * 4;
    // Drops the 14-byte file header; the icon's image starts at the info header.
    std::vector<uint8_t> image(bmp.begin() + kFileHeader, bmp.end());
    const uint32_t doubled = height * 2;  // the bitmap, then the mask
    // Byte 8 of the info header is its height field.
    for (int i = 0; i < 4; ++i) image[8 + i] = static_cast<uint8_t>(doubled >> (8 * i));
    // A 1-bit mask with 4-byte rows: 32 pixels give 4 bytes a row, 128 bytes in all.
    image.resize(image.size() + maskRowBytes * height, 0);  // mask 0: every pixel opaque

    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);  // an icon
    Put16(out, 1);  // one image
    out.push_back(static_cast<uint8_t>(width));
    out.push_back(static_cast<uint8_t>(height));
    out.push_back(static_cast<uint8_t>(bits >= 8 ? 0 : colours));  // 0: 256 colours or more
    out.push_back(0);
    Put16(out, 1);  // planes
    Put16(out, bits);
    Put32(out, static_cast<uint32_t>(image.size()));
    // The image follows the 6-byte header and the single 16-byte entry, at offset 22.
    Put32(out, kIconDir + kDirEntry);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace assets
