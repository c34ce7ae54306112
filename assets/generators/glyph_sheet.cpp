#include "block_font.h"
#include "image.h"
#include "pictures.h"

namespace assets {

namespace {

// Blocks of 6 x 5 pixels draw a 5 x 5 glyph over 30 x 25: every row of the
// cell, and the first 30 of its 31 drawable columns.
constexpr int kBlockWidth = 6, kBlockHeight = 5;
constexpr int kRimLevels = 14;
constexpr Rgb kFace{0, 0, 184};

// Black, the face, then the rim from grey (turned away from the light) to white.
std::vector<Rgb> SheetPalette() {
    std::vector<Rgb> palette = {Rgb{0, 0, 0}, kFace};
    for (int level = 1; level <= kRimLevels; ++level) {
        auto grey = static_cast<uint8_t>(96 + (level - 1) * (255 - 96) / (kRimLevels - 1));
        palette.push_back(Rgb{grey, grey, grey});
    }
    return palette;
}

void DrawGlyph(RgbImage& sheet, const std::vector<Rgb>& palette, char c, int cell) {
    const BlockGlyph* glyph = SmallGlyph(c);
    if (!glyph) return;
    Mask mask = RenderGlyph(*glyph, kBlockWidth, kBlockHeight);
    std::vector<int> bevel = Bevel(mask, 1, kRimLevels);
    int x0 = kCellWidth * (cell % kSheetColumns), y0 = kCellHeight * (cell / kSheetColumns);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            int level = bevel[static_cast<std::size_t>(y) * mask.width + x];
            if (level >= 0) sheet.at(x0 + x, y0 + y) = palette[1 + level];
        }
}

}  // namespace

std::vector<uint8_t> MakeGlyphSheet() {
    std::vector<Rgb> palette = SheetPalette();
    RgbImage sheet(kSheetWidth, kSheetHeight);
    for (int cell = 0; kGlyphMap[cell]; ++cell) DrawGlyph(sheet, palette, kGlyphMap[cell], cell);
    DrawGlyph(sheet, palette, '\'', kApostropheCell);
    return EncodeBmp(Palettise(sheet, 4, palette));
}

}  // namespace assets
