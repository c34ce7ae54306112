// What the conformance checks compare of one rendering of a module: the song
// position after every full block, the loudness envelope, and how long one
// pass of the song lasts.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

inline constexpr uint32_t kSampleRate = 48000;
inline constexpr uint32_t kBlockFrames = 1024;
inline constexpr uint32_t kEnvelopeFrames = kSampleRate / 100;  // 10 ms

// How a renderer reads between the frames of a sample.
enum class Interpolation { nearest, linear, cubic };

// How much of a module to render.
struct RenderSpan {
    uint64_t windowFrames;  // positions and envelope cover this many frames
    bool wholePass;         // keep rendering past the window to the end of the pass
    uint64_t maxFrames;     // give up on a pass that runs longer than this
};

struct Rendering {
    bool loaded = false;
    // order << 16 | row as it stood when each full block of kBlockFrames
    // frames inside the window and inside the pass had been rendered.
    std::vector<uint32_t> blockPositions;
    // RMS of the mid channel (L + R) / 2 over consecutive kEnvelopeFrames
    // windows, in the same range.
    std::vector<double> envelope;
    // The mid channel itself, frame by frame, in the same range: the pitch
    // comparison reads its spectra.
    std::vector<int16_t> mid;
    uint64_t renderedFrames = 0;  // frames rendered in all
    uint64_t passFrames = 0;      // frames of one pass, valid when passEnded
    bool passEnded = false;
};

// Collects a Rendering from the rendered frames, fed chunk by chunk. Every
// chunk carries the position that stood when its last frame was rendered,
// which is then the position of each block that ends inside the chunk.
struct RenderingBuilder {
    Rendering rendering;
    uint64_t windowFrames = 0;
    double envelopeSquares = 0;   // sum of squared mid values of the open window
    uint32_t envelopeFilled = 0;  // frames in the open envelope window
};

RenderingBuilder StartRendering(const RenderSpan& span);
void AppendChunk(RenderingBuilder& builder, const int16_t* frames, uint32_t frameCount, uint32_t position);
// True once the builder holds everything the span asks for.
bool SpanCovered(const RenderingBuilder& builder, const RenderSpan& span);
// Marks the end of the pass after `passFrames` frames and drops the blocks
// and envelope windows that reach beyond it.
void EndPass(RenderingBuilder& builder, uint64_t passFrames);

}  // namespace reference
