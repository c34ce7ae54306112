// Pictures on Win32, where there is no SDL to read them: a BMP file, or the
// device-independent bitmap of a BITMAP resource, which is the same without
// the 14-byte file header. Uncompressed 1, 4, 8, 24 and 32 bits per pixel.
#include <algorithm>
#include <cstring>

#include "../graphics.h"

namespace platform {

namespace {

// A BMP file starts with this header; a BITMAP resource lacks it, so FromBmp skips it only when
// the data begins with "BM".
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kRgbUncompressed = 0;
// Capping each side at 32768 keeps width times 32 bits plus 31 well inside uint32_t when the row
// size is worked out.
constexpr int64_t kMaxSide = 1 << 15;

// Fields are little-endian; Read32 joins two 16-bit halves.
uint32_t Read16(const uint8_t* at) { return at[0] | at[1] << 8; }
uint32_t Read32(const uint8_t* at) { return Read16(at) | Read16(at + 2) << 16; }

struct DibLayout {
    int32_t width = 0, height = 0;
    bool topDown = false;
    uint32_t bitsPerPixel = 0;
    const uint8_t* palette = nullptr;  // 4 bytes an entry: blue, green, red, 0
    uint32_t paletteEntries = 0;
    const uint8_t* pixels = nullptr;
    uint32_t rowBytes = 0;
};

// Checks the header and that every row the picture needs lies in the data.
bool ReadLayout(const uint8_t* dib, std::size_t size, const uint8_t* pixelsAt, DibLayout& out) {
    // At least the 40-byte header must be present, so every field read below, up to offset 36,
    // lies inside the data.
    if (size < kInfoHeaderBytes) return false;
    const uint32_t headerBytes = Read32(dib);
    const auto width = static_cast<int32_t>(Read32(dib + 4));
    const auto height = static_cast<int32_t>(Read32(dib + 8));
    out.bitsPerPixel = Read16(dib + 14);
    if (headerBytes < kInfoHeaderBytes || headerBytes > size || Read32(dib + 16) != kRgbUncompressed) return false;
    // A negative height means rows are stored top row first; zero width or height is refused.
    if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide) return false;
    if (out.bitsPerPixel != 1 && out.bitsPerPixel != 4 && out.bitsPerPixel != 8 && out.bitsPerPixel != 24 &&
        out.bitsPerPixel != 32)
        return false;
    out.width = width;
    out.height = height < 0 ? -height : height;
    out.topDown = height < 0;
    const uint32_t used = Read32(dib + 32);
    // A count of 0 means the full palette, e.g. 16 entries at 4 bits; 24 and 32 bits have none.
    out.paletteEntries = out.bitsPerPixel <= 8 ? (used != 0 ? used : 1u << out.bitsPerPixel) : 0;
    // Dividing the remaining bytes by 4 compares whole entries without multiplying the count.
    if (out.paletteEntries > 256 || (size - headerBytes) / 4 < out.paletteEntries) return false;
    out.palette = dib + headerBytes;
    // A file's own pixel offset wins; in a resource the pixels follow the palette.
    out.pixels = pixelsAt != nullptr ? pixelsAt : out.palette + 4 * out.paletteEntries;
    // Rows are padded to 4 bytes: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16 bytes.
    out.rowBytes = (static_cast<uint32_t>(width) * out.bitsPerPixel + 31) / 32 * 4;
    const std::size_t offset = static_cast<std::size_t>(out.pixels - dib);
    // Dividing rather than multiplying rowBytes by height cannot overflow.
    return offset <= size && (size - offset) / out.rowBytes >= static_cast<std::size_t>(out.height);
}

TColor PaletteColour(const DibLayout& dib, uint32_t index) {
    // An index past the palette gives black instead of reading beyond it.
    if (index >= dib.paletteEntries) return clBlack;
    const uint8_t* entry = dib.palette + 4 * index;
    return Rgb(entry[2], entry[1], entry[0]);
}

TColor PixelAt(const DibLayout& dib, const uint8_t* row, int32_t x) {
    switch (dib.bitsPerPixel) {
        // The leftmost pixel is the high bit: x = 10 reads bit 5 of byte 1.
        case 1: return PaletteColour(dib, row[x / 8] >> (7 - x % 8) & 1);
        case 4: return PaletteColour(dib, x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
        case 8: return PaletteColour(dib, row[x]);
        case 24: return Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        // At 32 bits the fourth byte of each pixel is ignored.
        default: return Rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
}

}  // namespace

TBitmap::TBitmap(int32_t width, int32_t height)
    : width_(std::max<int32_t>(width, 0)),
      height_(std::max<int32_t>(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), clBlack),
      canvas_(*this) {}

std::unique_ptr<TBitmap> TBitmap::FromBmp(const void* data, std::size_t size) {
    if (data == nullptr) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const bool file = size >= kFileHeaderBytes && bytes[0] == 'B' && bytes[1] == 'M';
    const uint8_t* dib = file ? bytes + kFileHeaderBytes : bytes;
    const std::size_t dibSize = file ? size - kFileHeaderBytes : size;
    const uint8_t* pixelsAt = nullptr;
    if (file) {
        const uint32_t offset = Read32(bytes + 10);
        // The offset counts from the file's start; ReadLayout then checks that the rows fit.
        if (offset < kFileHeaderBytes || offset > size) return nullptr;
        pixelsAt = bytes + offset;
    }
    DibLayout layout;
    if (!ReadLayout(dib, dibSize, pixelsAt, layout)) return nullptr;
    auto bitmap = std::make_unique<TBitmap>(layout.width, layout.height);
    for (int32_t y = 0; y < layout.height; ++y) {
        // Bottom-up data is flipped: with height 3, row 0 comes from stored row 2.
        const int32_t stored = layout.topDown ? y : layout.height - 1 - y;
        const uint8_t* row = layout.pixels + static_cast<std::size_t>(stored) * layout.rowBytes;
        for (int32_t x = 0; x < layout.width; ++x) bitmap->Row(y)[x] = PixelAt(layout, row, x);
    }
    return bitmap;
}

}  // namespace platform
