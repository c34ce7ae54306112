/*
 * Drives libopenmpt to produce reference renderings. A module is loaded from memory and set to the
 * chosen filter length with no repeats. It is then read block by block into the shared
 * RenderingBuilder until the span is covered or the song ends, and each block is tagged with
 * libopenmpt's current order and row. The file also tells whether libopenmpt accepts a module at
 * all and reports the library version.
 */
#include "openmpt_render.h"

#include <libopenmpt/libopenmpt.h>

namespace reference {

// When the song ends, libopenmpt fades the voices out over 100 ms and renders
// that fade after the last row; the pass itself ends before it.
static constexpr uint64_t kSongEndFadeFrames = kSampleRate / 10;

// Converts the interpolation choice to a filter length in taps; any choice other than nearest or
// cubic gets 2 taps, which is linear.
static int FilterTaps(Interpolation interpolation) {
    switch (interpolation) {
        case Interpolation::nearest: return 1;
        case Interpolation::cubic: return 4;
        default: return 2;
    }
}

static openmpt_module* LoadForOnePass(std::span<const uint8_t> module, Interpolation interpolation) {
    openmpt_module* mod = openmpt_module_create_from_memory2(module.data(), module.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    if (!mod) return nullptr;
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, FilterTaps(interpolation));
    // A repeat count of 0 plays the song once, so reads return 0 at its end instead of looping.
    openmpt_module_set_repeat_count(mod, 0);
    return mod;
}

Rendering RenderWithOpenmpt(std::span<const uint8_t> module, const RenderSpan& span, Interpolation interpolation) {
    openmpt_module* mod = LoadForOnePass(module, interpolation);
    if (!mod) return {};
    RenderingBuilder builder = StartRendering(span);
    int16_t frames[kBlockFrames * 2];
    while (!SpanCovered(builder, span)) {
        size_t count = openmpt_module_read_interleaved_stereo(mod, kSampleRate, kBlockFrames, frames);
        if (count == 0) {
            uint64_t rendered = builder.rendering.renderedFrames;
            // The pass length leaves out the trailing fade: 480000 rendered frames end the pass at
            // 475200. A rendering shorter than the fade gives 0.
            EndPass(builder, rendered > kSongEndFadeFrames ? rendered - kSongEndFadeFrames : 0);
            break;
        }
        // Order in the high 16 bits and row in the low 16, the same word the player renderer
        // stores. It is read after the block, so it marks where playback stands at the block's
        // end.
        uint32_t position = uint32_t(openmpt_module_get_current_order(mod)) << 16 |
                            uint32_t(openmpt_module_get_current_row(mod) & 0xFFFF);
        AppendChunk(builder, frames, uint32_t(count), position);
    }
    openmpt_module_destroy(mod);
    return builder.rendering;
}

bool OpenmptLoads(std::span<const uint8_t> module) {
    // With the silent log function, libopenmpt prints nothing when it refuses a damaged module.
    openmpt_module* mod = openmpt_module_create_from_memory2(module.data(), module.size(), openmpt_log_func_silent,
                                                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (mod != nullptr) openmpt_module_destroy(mod);
    return mod != nullptr;
}

std::string OpenmptVersion() {
    const char* version = openmpt_get_string("library_version");
    std::string text = version ? version : "?";
    // The library allocated the string, so it is freed here once it has been copied.
    openmpt_free_string(version);
    return text;
}

}  // namespace reference
