// Two small block fonts and the renderer that turns their blocks into smooth
// lettering: outer corners are cut, and where blocks meet only at a corner
// the gap is filled, so staircases become diagonal strokes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// Rows of a glyph, top first; '#' is a block, '.' is empty.
using BlockGlyph = std::vector<std::string>;

// 5 x 5 blocks: the scroller's characters, digits and punctuation. Null for a
// character without a glyph; lower case is not folded.
const BlockGlyph* SmallGlyph(char c);

// 5 x 7 blocks: the capitals of the logo and the icon.
const BlockGlyph* TallGlyph(char c);

struct Mask {
    int width = 0, height = 0;
    std::vector<uint8_t> on;  // row by row, 1 inside

    Mask(int w, int h) : width(w), height(h), on(static_cast<std::size_t>(w) * h, 0) {}
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && on[static_cast<std::size_t>(y) * width + x];
    }
};

// The glyph drawn with blocks of blockWidth x blockHeight pixels.
Mask RenderGlyph(const BlockGlyph& glyph, int blockWidth, int blockHeight);

// Copies `glyph` into `target` with its top-left corner at (x, y).
void Stamp(Mask& target, const Mask& glyph, int x, int y);

// Bevel of a mask lit from the top left. For each pixel: -1 outside; 0 for
// the face, more than `rim` pixels from the edge; otherwise 1..levels, from
// the rim turned away from the light (1) to the rim facing it (levels).
std::vector<int> Bevel(const Mask& mask, int rim, int levels);

}  // namespace assets
