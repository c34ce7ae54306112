/*
 * Builds a rendering from chunks of interleaved stereo frames of any size. AppendChunk tags each
 * block boundary a chunk crosses with the chunk's position, and feeds the frames inside the window
 * into the mid signal and into an RMS envelope of kEnvelopeFrames-frame windows. Callers begin
 * with StartRendering and append chunks until SpanCovered holds. EndPass, if called, cuts every
 * record back to the pass length.
 */
#include "rendering.h"

#include <algorithm>
#include <cmath>

namespace reference {

RenderingBuilder StartRendering(const RenderSpan& span) {
    RenderingBuilder builder;
    builder.rendering.loaded = true;
    builder.windowFrames = span.windowFrames;
    return builder;
}

static void AddToEnvelope(RenderingBuilder& builder, const int16_t* frames, uint32_t frameCount) {
    for (uint32_t i = 0; i < frameCount; ++i) {
        // Mid is the mean of left and right, truncated toward zero when stored as int16; the
        // envelope squares the value before truncation.
        double mid = (double(frames[2 * i]) + double(frames[2 * i + 1])) / 2;
        builder.rendering.mid.push_back(int16_t(mid));
        builder.envelopeSquares += mid * mid;
        // A partly filled envelope window at the end is never emitted.
        if (++builder.envelopeFilled < kEnvelopeFrames) continue;
        builder.rendering.envelope.push_back(std::sqrt(builder.envelopeSquares / kEnvelopeFrames));
        builder.envelopeSquares = 0;
        builder.envelopeFilled = 0;
    }
}

void AppendChunk(RenderingBuilder& builder, const int16_t* frames, uint32_t frameCount, uint32_t position) {
    Rendering& rendering = builder.rendering;
    uint64_t start = rendering.renderedFrames;
    uint64_t end = start + frameCount;
    uint64_t windowEnd = std::min(end, builder.windowFrames);
    // Every block boundary in (start, end] inside the window gets the chunk's position.
    for (uint64_t boundary = (start / kBlockFrames + 1) * kBlockFrames; boundary <= windowEnd; boundary += kBlockFrames)
        rendering.blockPositions.push_back(position);
    // Frames past windowFrames still advance renderedFrames but add no mid or envelope data. Only
    // the leading part of the chunk, up to the window's end, is added.
    if (start < windowEnd) AddToEnvelope(builder, frames, uint32_t(windowEnd - start));
    rendering.renderedFrames = end;
}

bool SpanCovered(const RenderingBuilder& builder, const RenderSpan& span) {
    const Rendering& rendering = builder.rendering;
    if (rendering.passEnded) return true;
    if (rendering.renderedFrames >= span.maxFrames) return true;
    // A span limited to its window stops once the window is full; a whole-pass span runs until the
    // pass ends or maxFrames is reached.
    return !span.wholePass && rendering.renderedFrames >= span.windowFrames;
}

void EndPass(RenderingBuilder& builder, uint64_t passFrames) {
    Rendering& rendering = builder.rendering;
    rendering.passEnded = true;
    rendering.passFrames = passFrames;
    // Each record is cut to the whole blocks, envelope windows and frames inside passFrames, which
    // drops anything rendered after the pass. Records that are already shorter are left as they
    // are.
    rendering.blockPositions.resize(std::min<uint64_t>(rendering.blockPositions.size(), passFrames / kBlockFrames));
    rendering.envelope.resize(std::min<uint64_t>(rendering.envelope.size(), passFrames / kEnvelopeFrames));
    rendering.mid.resize(std::min<uint64_t>(rendering.mid.size(), passFrames));
}

}  // namespace reference
