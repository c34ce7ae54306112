#include "block_font.h"

#include <cstdlib>
#include <map>

namespace assets {

namespace {

const std::map<char, BlockGlyph>& SmallFont() {
    // One glyph a line, its five rows side by side.
    // clang-format off
    static const std::map<char, BlockGlyph> font = {
        {'A', {".###.", "#...#", "#####", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "####.", "#...#", "####."}},
        {'C', {".####", "#....", "#....", "#....", ".####"}},
        {'D', {"####.", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "####.", "#....", "#####"}},
        {'F', {"#####", "#....", "####.", "#....", "#...."}},
        {'G', {".####", "#....", "#..##", "#...#", ".###."}},
        {'H', {"#...#", "#...#", "#####", "#...#", "#...#"}},
        {'I', {"#####", "..#..", "..#..", "..#..", "#####"}},
        {'J', {"....#", "....#", "....#", "#...#", ".###."}},
        {'K', {"#...#", "#..#.", "###..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "####.", "#....", "#...."}},
        {'Q', {".###.", "#...#", "#.#.#", "#..#.", ".##.#"}},
        {'R', {"####.", "#...#", "####.", "#..#.", "#...#"}},
        {'S', {".####", "#....", ".###.", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}},
        {'X', {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
        {'Y', {"#...#", ".#.#.", "..#..", "..#..", "..#.."}},
        {'Z', {"#####", "...#.", "..#..", ".#...", "#####"}},
        {'!', {"..#..", "..#..", "..#..", ".....", "..#.."}},
        {'?', {".###.", "#...#", "..##.", ".....", "..#.."}},
        {':', {".....", "..#..", ".....", "..#..", "....."}},
        {';', {".....", "..#..", ".....", "..#..", ".#..."}},
        {'0', {".###.", "#..##", "#.#.#", "##..#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", ".###."}},
        {'2', {"####.", "....#", ".###.", "#....", "#####"}},
        {'3', {"####.", "....#", ".###.", "....#", "####."}},
        {'4', {"#..#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "####."}},
        {'6', {".###.", "#....", "####.", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", "..#.."}},
        {'8', {".###.", "#...#", ".###.", "#...#", ".###."}},
        {'9', {".###.", "#...#", ".####", "....#", ".###."}},
        {'"', {".#.#.", ".#.#.", ".....", ".....", "....."}},
        {'(', {"...#.", "..#..", "..#..", "..#..", "...#."}},
        {')', {".#...", "..#..", "..#..", "..#..", ".#..."}},
        {',', {".....", ".....", ".....", "..#..", ".#..."}},
        {'-', {".....", ".....", ".###.", ".....", "....."}},
        {'.', {".....", ".....", ".....", ".....", "..#.."}},
        {'\'', {"..#..", "..#..", ".....", ".....", "....."}},
    };
    // clang-format on
    return font;
}

const std::map<char, BlockGlyph>& TallFont() {
    static const std::map<char, BlockGlyph> font = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    };
    return font;
}

const BlockGlyph* Find(const std::map<char, BlockGlyph>& font, char c) {
    auto found = font.find(c);
    return found == font.end() ? nullptr : &found->second;
}

bool Block(const BlockGlyph& glyph, int column, int row) {
    return row >= 0 && row < static_cast<int>(glyph.size()) && column >= 0 &&
           column < static_cast<int>(glyph[row].size()) && glyph[row][column] == '#';
}

// Whether a pixel whose centre lies at (u, v) inside a block, both measured
// from one corner of the block in units of 1 / (2 x block size), lies in
// the triangle at that corner whose legs are `eighths` / 8 of the block.
bool InCorner(int u, int v, int blockWidth, int blockHeight, int eighths) {
    // u / (2 bw) + v / (2 bh) < eighths / 8
    return (u * blockHeight + v * blockWidth) * 4 < eighths * blockWidth * blockHeight;
}

bool Covered(const BlockGlyph& glyph, int x, int y, int blockWidth, int blockHeight) {
    int column = x / blockWidth, row = y / blockHeight;
    int u = 2 * (x % blockWidth) + 1, v = 2 * (y % blockHeight) + 1;  // from the top-left corner
    bool filled = Block(glyph, column, row);
    for (int dy : {-1, 1}) {
        for (int dx : {-1, 1}) {
            int cu = dx < 0 ? u : 2 * blockWidth - u;
            int cv = dy < 0 ? v : 2 * blockHeight - v;
            bool side = Block(glyph, column + dx, row), vertical = Block(glyph, column, row + dy);
            bool diagonal = Block(glyph, column + dx, row + dy);
            // A diagonal step filled in a neighbouring block ends on this
            // corner; cutting it would notch the stroke.
            bool stepEndsHere = (Block(glyph, column + dx, row - dy) && !Block(glyph, column, row - dy)) ||
                                (Block(glyph, column - dx, row + dy) && !Block(glyph, column - dx, row));
            if (filled && !side && !vertical && !diagonal && !stepEndsHere &&
                InCorner(cu, cv, blockWidth, blockHeight, 3))
                return false;  // a round outer corner
            if (!filled && side && vertical && InCorner(cu, cv, blockWidth, blockHeight, diagonal ? 3 : 8))
                return true;  // a diagonal step, or the fillet of an inner corner
        }
    }
    return filled;
}

}  // namespace

const BlockGlyph* SmallGlyph(char c) { return Find(SmallFont(), c); }
const BlockGlyph* TallGlyph(char c) { return Find(TallFont(), c); }

Mask RenderGlyph(const BlockGlyph& glyph, int blockWidth, int blockHeight) {
    // Each pixel is judged on a 4 x 4 grid of points and drawn when at least
    // half of them are covered, which keeps small blocks' diagonals even.
    constexpr int kGrid = 4;
    int columns = glyph.empty() ? 0 : static_cast<int>(glyph[0].size());
    Mask mask(columns * blockWidth, static_cast<int>(glyph.size()) * blockHeight);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            int covered = 0;
            for (int sy = 0; sy < kGrid; ++sy)
                for (int sx = 0; sx < kGrid; ++sx)
                    covered += Covered(glyph, x * kGrid + sx, y * kGrid + sy, blockWidth * kGrid, blockHeight * kGrid);
            mask.on[static_cast<std::size_t>(y) * mask.width + x] = covered * 2 >= kGrid * kGrid;
        }
    return mask;
}

void Stamp(Mask& target, const Mask& glyph, int x, int y) {
    for (int gy = 0; gy < glyph.height; ++gy)
        for (int gx = 0; gx < glyph.width; ++gx)
            if (glyph.at(gx, gy) && x + gx >= 0 && y + gy >= 0 && x + gx < target.width && y + gy < target.height)
                target.on[static_cast<std::size_t>(y + gy) * target.width + x + gx] = 1;
}

std::vector<int> Bevel(const Mask& mask, int rim, int levels) {
    // The normal is judged over a wider window than the rim itself, so that
    // single pixel steps of the outline do not flicker between light and dark.
    const int window = rim + 2;
    std::vector<int> out(mask.on.size(), -1);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (!mask.at(x, y)) continue;
            bool onRim = false;
            for (int dy = -rim; dy <= rim && !onRim; ++dy)
                for (int dx = -rim; dx <= rim && !onRim; ++dx) onRim = !mask.at(x + dx, y + dy);
            int& level = out[static_cast<std::size_t>(y) * mask.width + x];
            level = 0;
            if (!onRim) continue;
            // The sum of the offsets to nearby outside pixels points away
            // from the face, across the rim.
            int nx = 0, ny = 0;
            for (int dy = -window; dy <= window; ++dy)
                for (int dx = -window; dx <= window; ++dx)
                    if (!mask.at(x + dx, y + dy)) {
                        nx += dx;
                        ny += dy;
                    }
            int spread = std::abs(nx) + std::abs(ny);
            if (spread == 0) {
                level = (levels + 1) / 2;
                continue;
            }
            // Facing the light (up and left) gives -(nx + ny) = spread.
            int facing = -(nx + ny);
            level = 1 + ((facing + spread) * (levels - 1) + spread) / (2 * spread);
        }
    }
    return out;
}

}  // namespace assets
