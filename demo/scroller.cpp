// The scroll message in the glyph sheet's bitmap font, running right to
// left through a standing cosine wave in the lower band of the text layer.
#include <cmath>
#include <vector>

#include "demo1.h"

namespace demo1 {

using namespace platform;

const std::string_view ScrollMessage =
    "Quorvintalex proudly presents: thraxolumbrevain by dravomel. greetings to: plumevask, orvin, mekal, "
    "quillow-fernbax, solvek, yarrowpen, fenquil, brisolt, twel, huvenor, blahblahblah......";

const std::string_view GlyphMap = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!?:;0123456789\"(),-.";

namespace {

constexpr int32_t kCellsAcross = 10;
constexpr int32_t kCellWidth = 32;
constexpr int32_t kCellHeight = 25;
constexpr int32_t kGlyphWidth = 31;  // a cell's last column is never copied
constexpr int32_t kGlyphAdvance = 35;
constexpr int32_t kSpaceAdvance = 15;
constexpr int32_t kGlyphRowsAbove = 75;  // glyph rows start this far above the band's bottom
constexpr int32_t kBandHeight = 100;
constexpr int32_t kWaveAmplitude = 20;
constexpr double kWaveColumnsPerRadian = 32.0;

constexpr std::array<TPoint, 50> MakeGlyphCells() {
    std::array<TPoint, 50> cells{};
    for (int32_t k = 0; k < 50; ++k) cells[k] = {kCellWidth * (k % kCellsAcross), kCellHeight * (k / kCellsAcross)};
    return cells;
}

char UpperCase(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

}  // namespace

const std::array<TPoint, 50> GlyphCells = MakeGlyphCells();

int32_t GlyphIndex(char ch) {
    for (std::size_t k = 0; k < GlyphMap.size(); ++k)
        if (GlyphMap[k] == ch || GlyphMap[k] == UpperCase(ch)) return static_cast<int32_t>(k);
    return -1;
}

// Once the whole text has run out on the left it starts again just beyond
// the right edge.
int32_t ScrollStart(int32_t n, int32_t length, int32_t screenWidth) {
    const int64_t cycle = int64_t{kGlyphAdvance} * length + screenWidth;
    if (cycle <= 0) return screenWidth;
    return static_cast<int32_t>(screenWidth - (int64_t{2} * n) % cycle);
}

int32_t WaveShift(int32_t column) {
    return static_cast<int32_t>(std::lround(kWaveAmplitude * std::cos(column / kWaveColumnsPerRadian)));
}

void DrawScrollText(std::string_view text, int32_t n) {
    const int32_t bandBottom = Form1->Image2->Height;
    const TBitmap& sheet = Form1->Image3->Picture();
    TCanvas& layer = TextLayer->Canvas();
    layer.CopyMode = SRCPAINT;
    const int32_t top = bandBottom - kGlyphRowsAbove;
    // The pen is wider than 32 bits only so that no text can overflow it;
    // glyphs off the surface are skipped, which changes nothing.
    int64_t ScrollX = ScrollStart(
        n, static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX / kGlyphAdvance)), Screen->Width());
    for (char ch : text) {
        if (ch == ' ') {
            ScrollX += kSpaceAdvance;
            continue;
        }
        const int32_t k = GlyphIndex(ch);
        if (k < 0) continue;
        if (ScrollX > -kGlyphWidth && ScrollX < TextLayer->Width()) {
            const TPoint cell = GlyphCells[static_cast<std::size_t>(k)];
            const auto x = static_cast<int32_t>(ScrollX);
            layer.CopyRect({x, top, x + kGlyphWidth, top + kCellHeight}, sheet.Canvas(),
                           {cell.x, cell.y, cell.x + kGlyphWidth, cell.y + kCellHeight});
        }
        ScrollX += kGlyphAdvance;
    }
}

// Each two-pixel column of the band moves as a whole by its own fixed shift,
// so the wave stands still while the text runs through it.
void BendScrollBand() {
    const int32_t bandBottom = Form1->Image2->Height;
    const int32_t bandTop = bandBottom - kBandHeight;
    static std::vector<int32_t> shifts;  // by column index; grows once
    const int32_t columns = Form1->Image2->Width / 2 + 1;
    for (auto c = static_cast<int32_t>(shifts.size()); c < columns; ++c) shifts.push_back(WaveShift(c));
    TCanvas& layer = TextLayer->Canvas();
    layer.CopyMode = SRCCOPY;
    for (int32_t c = 0; c < columns; ++c) {
        const int32_t f = shifts[static_cast<std::size_t>(c)];
        layer.CopyRect({2 * c, bandTop + f, 2 * c + 2, bandBottom + f}, layer, {2 * c, bandTop, 2 * c + 2, bandBottom});
    }
}

void DrawScroller(std::string_view text, int32_t n) {
    DrawScrollText(text, n);
    BendScrollBand();
}

}  // namespace demo1
