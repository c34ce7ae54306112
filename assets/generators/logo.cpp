#include <algorithm>
#include <string>

#include "block_font.h"
#include "image.h"
#include "pictures.h"

namespace assets {

namespace {

constexpr char kTitle[] = "THRAXOLUMBREVAIN";
constexpr char kByline[] = "BY DRAVOMEL";
constexpr int kBlock = 7, kLetterGap = 7;  // title: 5 x 7 blocks of 7 pixels
constexpr int kBold = 2;                   // pixels added around each stroke
constexpr int kTitleTop = 3;
constexpr int kSmallBlock = 2, kSmallGap = 3;  // byline: 5 x 5 blocks of 2 pixels
constexpr int kRim = 2, kRimLevels = 8, kRimBands = 7;

// Molten metal from the top of a letter to its foot: pale gold, orange, a
// dark band just below the middle, then a glowing red.
Rgb FaceColour(int y, int height) {
    struct Stop {
        int at;  // per mille of the height
        Rgb colour;
    };
    static const Stop stops[] = {
        {0, {255, 250, 215}}, {440, {255, 180, 60}}, {490, {232, 112, 32}},
        {510, {110, 20, 50}}, {760, {200, 40, 80}},  {1000, {255, 140, 110}},
    };
    int at = y * 1000 / std::max(1, height - 1);
    for (std::size_t i = 1; i < std::size(stops); ++i)
        if (at <= stops[i].at)
            return Mix(stops[i - 1].colour, stops[i].colour, at - stops[i - 1].at, stops[i].at - stops[i - 1].at);
    return stops[std::size(stops) - 1].colour;
}

// The rim: the face colour of its band, lightened where it faces the light
// and darkened where it turns away.
Rgb RimColour(int y, int height, int level) {
    int band = y * kRimBands / height;
    Rgb base = FaceColour((2 * band + 1) * height / (2 * kRimBands), height);
    int middle = (kRimLevels + 1) / 2;
    if (level >= middle) return Mix(base, Rgb{255, 255, 255}, level - middle + 1, kRimLevels - middle + 2);
    return Mix(base, Rgb{0, 0, 0}, middle - level, middle + 1);
}

// The text in blocks, its strokes then thickened by `bold` pixels on every
// side (the mask grows by as much).
Mask Lettering(const char* text, bool tall, int block, int gap, int bold) {
    int advance = 5 * block + gap;
    int length = static_cast<int>(std::string(text).size());
    Mask thin(length * advance - gap + 2 * bold, (tall ? 7 : 5) * block + 2 * bold);
    for (int i = 0; i < length; ++i) {
        const BlockGlyph* glyph = tall ? TallGlyph(text[i]) : SmallGlyph(text[i]);
        if (glyph) Stamp(thin, RenderGlyph(*glyph, block, block), bold + i * advance, bold);
    }
    Mask thick(thin.width, thin.height);
    for (int y = 0; y < thin.height; ++y)
        for (int x = 0; x < thin.width; ++x)
            for (int dy = -bold; dy <= bold; ++dy)
                for (int dx = -bold; dx <= bold; ++dx)
                    if (dx * dx + dy * dy <= bold * bold + bold && thin.at(x + dx, y + dy))
                        thick.on[static_cast<std::size_t>(y) * thick.width + x] = 1;
    return thick;
}

bool Near(const Mask& mask, int x, int y, int distance) {
    for (int dy = -distance; dy <= distance; ++dy)
        for (int dx = -distance; dx <= distance; ++dx)
            if (std::abs(dx) + std::abs(dy) <= distance + 1 && mask.at(x + dx, y + dy)) return true;
    return false;
}

void DrawTitle(RgbImage& logo) {
    Mask title = Lettering(kTitle, true, kBlock, kLetterGap, kBold);
    std::vector<int> bevel = Bevel(title, kRim, kRimLevels);
    int left = (kLogoWidth - title.width) / 2;
    const Rgb outline{24, 8, 32}, shadow{48, 16, 72};
    for (int y = -3; y < title.height + 5; ++y) {
        for (int x = -3; x < title.width + 5; ++x) {
            int px = left + x, py = kTitleTop + y;
            if (px < 0 || py < 0 || px >= kLogoWidth || py >= kLogoHeight) continue;
            if (title.at(x, y)) {
                int level = bevel[static_cast<std::size_t>(y) * title.width + x];
                logo.at(px, py) = level == 0 ? FaceColour(y, title.height) : RimColour(y, title.height, level);
            } else if (Near(title, x, y, 1)) {
                logo.at(px, py) = outline;
            } else if (Near(title, x - 4, y - 4, 1)) {
                logo.at(px, py) = shadow;
            }
        }
    }
}

// The byline under the title's right end, with a fading rule leading to it.
void DrawByline(RgbImage& logo) {
    Mask byline = Lettering(kByline, false, kSmallBlock, kSmallGap, 0);
    int right = kLogoWidth - 12, top = kTitleTop + 7 * kBlock + 2 * kBold + 8;
    int left = right - byline.width;
    const Rgb ink{150, 220, 255}, depth{30, 60, 140};
    for (int y = 0; y <= byline.height; ++y)
        for (int x = 0; x <= byline.width; ++x) {
            if (byline.at(x, y))
                logo.at(left + x, top + y) = ink;
            else if (byline.at(x - 1, y - 1))
                logo.at(left + x, top + y) = depth;
        }
    constexpr int kSteps = 24;
    int ruleLeft = 12, ruleRight = left - 10, ruleY = top + byline.height / 2 - 1;
    for (int x = ruleLeft; x < ruleRight; ++x) {
        int step = (x - ruleLeft) * kSteps / (ruleRight - ruleLeft) + 1;
        logo.at(x, ruleY) = Mix(Rgb{0, 0, 0}, ink, step, kSteps);
        logo.at(x, ruleY + 1) = Mix(Rgb{0, 0, 0}, depth, step, kSteps);
    }
}

}  // namespace

std::vector<uint8_t> MakeLogo() {
    RgbImage logo(kLogoWidth, kLogoHeight);
    DrawTitle(logo);
    DrawByline(logo);
    return EncodeBmp(Palettise(logo, 8, {Rgb{0, 0, 0}}));
}

}  // namespace assets
