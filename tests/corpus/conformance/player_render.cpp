#include "player_render.h"

#include "modplayer.h"
#include "output/offline.h"

using namespace reference;

static_assert(MOD_BLOCK_FRAMES == kBlockFrames);

Rendering RenderWithPlayer(std::span<const uint8_t> module, const RenderSpan& span) {
    if (!ModRenderStart(module.data(), uint32_t(module.size()), mfMemory | mfNoLoop)) return {};
    // A song that loops by a jump never reaches the end of its order list;
    // its pass ends where it comes back to a row it has played.
    modplayer::EndRenderAfterOnePass(true);
    RenderingBuilder builder = StartRendering(span);
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    while (!SpanCovered(builder, span)) {
        uint32_t count = ModRenderBlock(frames);
        if (count > 0) AppendChunk(builder, frames, count, ModGetPosition());
        if (count < MOD_BLOCK_FRAMES) EndPass(builder, builder.rendering.renderedFrames);
    }
    ModStop();
    return builder.rendering;
}
