/*
 * Draws into a TBitmap through its canvas: rectangle fills, anti-aliased text from cached glyph
 * coverage, and rectangle copies that either overwrite or OR into the target. Each operation clips
 * in 64-bit arithmetic before narrowing to int32, and marks the surface changed only after drawing
 * something. TextOut picks its face lazily through CurrentFace, which asks the font layer again
 * only when name, size or font generation differ from the last lookup.
 */
#include <algorithm>
#include <cstring>

#include "fonts.h"
#include "graphics.h"

namespace platform {

namespace {

// The part of [from, to) that lies inside [0, limit).
struct Span {
    int32_t from, to;
    bool Empty() const { return from >= to; }
};

Span Clip(int64_t from, int64_t to, int64_t limit) {
    // For example, Clip(-5, 20, 10) gives {0, 10}; a range wholly outside collapses to from == to,
    // which reads as empty.
    return {static_cast<int32_t>(std::clamp<int64_t>(from, 0, limit)),
            static_cast<int32_t>(std::clamp<int64_t>(to, 0, limit))};
}

// x / 255 rounded to nearest, for x up to 255 * 255.
uint32_t DivideBy255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Coverage 0..255 of the font colour over what lies below.
TColor Blend(TColor below, TColor color, uint32_t coverage) {
    // For coverage 128, colour 255 over 0: 32640 goes through DivideBy255 to (32640 + 128 + 128)
    // >> 8 = 128.
    auto channel = [&](int shift) {
        const uint32_t d = below >> shift & 0xFF;
        const uint32_t c = color >> shift & 0xFF;
        return DivideBy255(c * coverage + d * (255 - coverage));
    };
    return channel(16) << 16 | channel(8) << 8 | channel(0);
}

// Row kernels of the copy. Most copies are the wave's two-pixel strips,
// which a plain pair of moves serves better than a vectorised loop.
void CopyRow(TColor* out, const TColor* in, int32_t count) {
    // The fast path for the two-pixel strips.
    if (count == 2) {
        out[0] = in[0];
        out[1] = in[1];
        return;
    }
    for (int32_t k = 0; k < count; ++k) out[k] = in[k];
}

void CopyRowBackwards(TColor* out, const TColor* in, int32_t count) {
    // memmove gives a correct result when source and target overlap.
    std::memmove(out, in, static_cast<std::size_t>(count) * sizeof(TColor));
}

void OrRow(TColor* out, const TColor* in, int32_t count) {
    for (int32_t k = 0; k < count; ++k) out[k] |= in[k];
}

void OrRowBackwards(TColor* out, const TColor* in, int32_t count) {
    // Runs right to left, so an overlapping OR within one row reads each pixel before it is
    // changed.
    for (int32_t k = count - 1; k >= 0; --k) out[k] |= in[k];
}

}  // namespace

void TCanvas::FillRect(const TRect& area, TColor color) {
    const Span xs = Clip(area.left, area.right, surface_.Width());
    const Span ys = Clip(area.top, area.bottom, surface_.Height());
    if (xs.Empty() || ys.Empty()) return;
    for (int32_t y = ys.from; y < ys.to; ++y) std::fill(surface_.Row(y) + xs.from, surface_.Row(y) + xs.to, color);
    surface_.Changed();
}

GlyphCache* TCanvas::CurrentFace() {
    // A bumped generation means a font was installed or removed, which can drop cached faces, so
    // the face is looked up again.
    if (face_ == nullptr || Font.name != faceName_ || Font.size != faceSize_ || FontGeneration() != faceGeneration_) {
        face_ = FindFace(Font.name, PointsToPixels(Font.size));
        faceName_ = Font.name;
        faceSize_ = Font.size;
        faceGeneration_ = FontGeneration();
    }
    return face_;
}

void TCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
    GlyphCache* face = CurrentFace();
    if (face == nullptr) return;
    // The baseline sits one ascent below y, which makes y the top of the character cell.
    const int64_t baseline = static_cast<int64_t>(y) + face->Ascent();
    int64_t pen = x;
    for (char ch : text) {
        const RasterGlyph& glyph = face->Glyph(static_cast<uint8_t>(ch));
        const uint8_t* coverage = face->Coverage(glyph);
        const int64_t left = pen + glyph.left;
        const int64_t top = baseline - glyph.top;
        const Span xs = Clip(left, left + glyph.width, surface_.Width());
        const Span ys = Clip(top, top + glyph.rows, surface_.Height());
        for (int32_t py = ys.from; py < ys.to; ++py) {
            // The coverage row is indexed from the glyph's own top, so rows clipped at the top are
            // skipped over.
            const uint8_t* cover = coverage + (py - top) * glyph.width;
            TColor* row = surface_.Row(py);
            for (int32_t px = xs.from; px < xs.to; ++px) {
                const uint32_t a = cover[px - left];
                // Full coverage writes the colour, zero coverage leaves the pixel alone, and
                // anything in between blends.
                if (a == 255)
                    row[px] = Font.color;
                else if (a != 0)
                    row[px] = Blend(row[px], Font.color, a);
            }
        }
        pen += glyph.advance;
    }
    surface_.Changed();
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceArea) {
    // Areas of different size are not scaled; the call does nothing.
    if (dest.Width() != sourceArea.Width() || dest.Height() != sourceArea.Height()) return;
    const TBitmap& from = source.surface_;
    const int64_t dx = static_cast<int64_t>(dest.left) - sourceArea.left;
    const int64_t dy = static_cast<int64_t>(dest.top) - sourceArea.top;
    // Source columns and rows whose pixel and whose target both exist.
    const Span xs = Clip(std::max<int64_t>(sourceArea.left, -dx),
                         std::min<int64_t>(sourceArea.right, surface_.Width() - dx), from.Width());
    // For example, with equal 100 x 50 areas at the origin and an 80-pixel-wide target, xs ends at
    // min(100, 80) = 80.
    const Span ys = Clip(std::max<int64_t>(sourceArea.top, -dy),
                         std::min<int64_t>(sourceArea.bottom, surface_.Height() - dy), from.Height());
    if (xs.Empty() || ys.Empty()) return;
    const bool sameSurface = &from == &surface_;
    // Walking away from the direction of the move reads every source row and
    // pixel before it is overwritten.
    const bool bottomUp = sameSurface && dy > 0;
    // Moves with dy < 0, or between two surfaces, are served by the default top-down,
    // left-to-right walk.
    const bool rightToLeft = sameSurface && dy == 0 && dx > 0;
    const int32_t count = xs.to - xs.from;
    const int32_t rows = ys.to - ys.from;
    const int32_t firstRow = bottomUp ? ys.to - 1 : ys.from;
    // Negative strides walk upward from the last row when the walk is bottom-up.
    const std::ptrdiff_t inStride = bottomUp ? -from.Width() : from.Width();
    const std::ptrdiff_t outStride = bottomUp ? -surface_.Width() : surface_.Width();
    const TColor* in = from.Row(firstRow) + xs.from;
    // The target pointer is the source position shifted by the move, on the matching row.
    TColor* out = surface_.Row(static_cast<int32_t>(firstRow + dy)) + (xs.from + dx);
    auto eachRow = [&](auto rowKernel) {
        for (int32_t i = 0; i < rows; ++i) rowKernel(out + i * outStride, in + i * inStride, count);
    };
    // Any copy mode other than SRCCOPY ORs into the target.
    if (CopyMode == SRCCOPY) {
        if (rightToLeft)
            eachRow(CopyRowBackwards);
        else
            eachRow(CopyRow);
    } else {
        if (rightToLeft)
            eachRow(OrRowBackwards);
        else
            eachRow(OrRow);
    }
    surface_.Changed();
}

}  // namespace platform
