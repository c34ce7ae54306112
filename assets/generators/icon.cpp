/*
 * Draws the 32 x 32 program icon and returns it as an 8-bit BMP. DrawTile paints a rounded tile
 * first, then DrawInitial paints a bevelled tall 'Q' and its dark drop edge over it, so the order
 * matters. Pixels outside the tile's rounded corners keep the image's default black, which the
 * preset puts at palette index 0. MakeIconFile draws the same picture again and wraps it as an
 * icon file.
 */
#include "block_font.h"
#include "image.h"
#include "pictures.h"

namespace assets {

namespace {

constexpr int kRimLevels = 6;

// A rounded tile, deep blue growing lighter toward its foot, with a thin
// light border.
void DrawTile(RgbImage& icon) {
    constexpr int kRadius = 6;
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            // Distance past the corner circle's centre, zero along the straight edges; with
            // kRadius 6, x = 0 gives 6 and x = 31 gives 31 - 25 = 6.
            int cx = x < kRadius ? kRadius - x : x > kIconSize - 1 - kRadius ? x - (kIconSize - 1 - kRadius) : 0;
            int cy = y < kRadius ? kRadius - y : y > kIconSize - 1 - kRadius ? y - (kIconSize - 1 - kRadius) : 0;
            int d2 = cx * cx + cy * cy;
            // Outside the radius: a cut corner, left black.
            if (d2 > kRadius * kRadius) continue;
            // The outermost row or column, or the last ring of a corner arc (d2 from 26 to 36).
            bool border = x == 0 || y == 0 || x == kIconSize - 1 || y == kIconSize - 1 ||
                          d2 > (kRadius - 1) * (kRadius - 1);
            icon.at(x, y) = border ? Rgb{90, 140, 255} : Mix(Rgb{8, 8, 64}, Rgb{40, 40, 170}, y, kIconSize);
        }
}

// The group's initial in the logo's gold, bevelled like the scroller font.
void DrawInitial(RgbImage& icon) {
    // TallFont has a 'Q', so the pointer is not null; 5 x 7 blocks of 4 pixels give 20 x 28, so
    // left = 6 and top = 2.
    Mask q = RenderGlyph(*TallGlyph('Q'), 4, 4);
    std::vector<int> bevel = Bevel(q, 1, kRimLevels);
    int left = (kIconSize - q.width) / 2, top = (kIconSize - q.height) / 2;
    // Runs past the mask so the edge below and right of the letter is drawn; q.at is false
    // outside, and bevel is indexed only inside.
    for (int y = -1; y <= q.height + 1; ++y)
        for (int x = -1; x <= q.width + 1; ++x) {
            if (q.at(x, y)) {
                int level = bevel[static_cast<std::size_t>(y) * q.width + x];
                Rgb face = Mix(Rgb{255, 240, 170}, Rgb{240, 120, 30}, y, q.height);
                // Levels 4 to 6 move level / 7 of the way to white; levels 1 to 3 move (6 - level)
                // / 7 toward dark brown.
                icon.at(left + x, top + y) = level == 0 ? face
                                             : level > kRimLevels / 2
                                                 ? Mix(face, Rgb{255, 255, 255}, level, kRimLevels + 1)
                                                 : Mix(face, Rgb{40, 10, 0}, kRimLevels - level, kRimLevels + 1);
            } else if (q.at(x - 1, y - 1) || q.at(x - 1, y) || q.at(x, y - 1)) {
                icon.at(left + x, top + y) = Rgb{4, 4, 24};
            }
        }
}

}  // namespace

std::vector<uint8_t> MakeIcon() {
    RgbImage icon(kIconSize, kIconSize);
    DrawTile(icon);
    DrawInitial(icon);
    return EncodeBmp(Palettise(icon, 8, {Rgb{0, 0, 0}}));
}

std::vector<uint8_t> MakeIconFile() { return EncodeIco(MakeIcon()); }

}  // namespace assets
