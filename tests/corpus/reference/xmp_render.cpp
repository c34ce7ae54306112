/*
 * Renders a module with libxmp into a RenderingBuilder. It creates a context, loads the module
 * from memory, starts the player at kSampleRate with the chosen interpolation, and feeds one tick
 * after another to the builder until the span is covered or the pass ends. Teardown runs in the
 * reverse order of setup. A failure before rendering starts hands back a default-constructed
 * Rendering.
 */
#include "xmp_render.h"

#include <xmp.h>

namespace reference {

// Linear, and any value not listed, falls to XMP_INTERP_LINEAR; cubic is libxmp's spline.
static int XmpInterpolation(Interpolation interpolation) {
    switch (interpolation) {
        case Interpolation::nearest: return XMP_INTERP_NEAREST;
        case Interpolation::cubic: return XMP_INTERP_SPLINE;
        default: return XMP_INTERP_LINEAR;
    }
}

static bool StartOnePass(xmp_context context, Interpolation interpolation) {
    if (xmp_start_player(context, kSampleRate, 0) != 0) return false;
    return xmp_set_player(context, XMP_PLAYER_INTERP, XmpInterpolation(interpolation)) == 0;
}

// libxmp plays one tick per call and counts a loop once the song has come
// back to where its pass ends; that tick already belongs to the next pass.
static void RenderTicks(xmp_context context, RenderingBuilder& builder, const RenderSpan& span) {
    xmp_frame_info info;
    while (!SpanCovered(builder, span)) {
        int result = xmp_play_frame(context);
        xmp_get_frame_info(context, &info);
        // The tick that fails or first counts a loop is not appended, so the pass ends at exactly
        // the frames appended before it.
        if (result != 0 || info.loop_count > 0) {
            EndPass(builder, builder.rendering.renderedFrames);
            return;
        }
        // Order goes in the upper 16 bits and row in the lower, so order 3, row 10 gives 0x3000A.
        uint32_t position = uint32_t(info.pos) << 16 | uint32_t(info.row & 0xFFFF);
        // buffer_size counts bytes, and a stereo 16-bit frame takes 4, so 4096 bytes are 1024
        // frames.
        AppendChunk(builder, static_cast<const int16_t*>(info.buffer), uint32_t(info.buffer_size / 4), position);
    }
}

Rendering RenderWithXmp(std::span<const uint8_t> module, const RenderSpan& span, Interpolation interpolation) {
    xmp_context context = xmp_create_context();
    if (!context) return {};
    Rendering rendering;
    if (xmp_load_module_from_memory(context, module.data(), long(module.size())) == 0) {
        if (StartOnePass(context, interpolation)) {
            RenderingBuilder builder = StartRendering(span);
            RenderTicks(context, builder, span);
            // Taken out before the player is ended and the module released.
            rendering = builder.rendering;
        }
        xmp_end_player(context);
        xmp_release_module(context);
    }
    xmp_free_context(context);
    return rendering;
}

std::string XmpVersion() { return xmp_version; }

}  // namespace reference
