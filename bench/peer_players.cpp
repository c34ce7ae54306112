#include "peer_players.h"

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <ctime>

#include "modplayer.h"

namespace bench {
namespace {

constexpr int kRate = 48000;
constexpr uint32_t kChunkFrames = MOD_BLOCK_FRAMES;

// The thread's own CPU time: other processes on a shared machine do not
// count, though they still disturb caches and frequency.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Calls `renderChunk(buffer)` until `frames` are done or it returns fewer
// than a chunk (the player has stopped).
template <typename RenderChunk>
TimedRender TimeLoop(uint64_t frames, RenderChunk renderChunk) {
    static int16_t buffer[kChunkFrames * 2];
    TimedRender result;
    result.loaded = true;
    const double start = ThreadCpuSeconds();
    while (result.frames < frames) {
        const uint32_t done = renderChunk(buffer);
        result.frames += done;
        if (done < kChunkFrames) break;
    }
    result.cpuSeconds = ThreadCpuSeconds() - start;
    return result;
}

}  // namespace

TimedRender RenderOurs(const std::vector<uint8_t>& module, uint64_t frames) {
    // Without mfNoLoop the song starts over at its end, like the peers below.
    if (ModRenderStart(module.data(), uint32_t(module.size()), mfMemory) != 1) return {};
    TimedRender result = TimeLoop(frames, [](int16_t* buffer) { return ModRenderBlock(buffer); });
    ModStop();
    return result;
}

TimedRender RenderXmp(const std::vector<uint8_t>& module, uint64_t frames) {
    xmp_context context = xmp_create_context();
    if (context == nullptr) return {};
    TimedRender result;
    if (xmp_load_module_from_memory(context, module.data(), long(module.size())) == 0) {
        if (xmp_start_player(context, kRate, 0) == 0 &&
            xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR) == 0) {
            // A loop argument of 0 plays on forever.
            result = TimeLoop(frames, [context](int16_t* buffer) {
                return xmp_play_buffer(context, buffer, int(kChunkFrames * 4), 0) == 0 ? kChunkFrames : 0u;
            });
            xmp_end_player(context);
        }
        xmp_release_module(context);
    }
    xmp_free_context(context);
    return result;
}

TimedRender RenderOpenmpt(const std::vector<uint8_t>& module, uint64_t frames) {
    openmpt_module* mod = openmpt_module_create_from_memory2(module.data(), module.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    if (mod == nullptr) return {};
    // A filter length of 2 is linear interpolation; a repeat count of -1
    // loops for ever.
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2);
    openmpt_module_set_repeat_count(mod, -1);
    TimedRender result = TimeLoop(frames, [mod](int16_t* buffer) {
        return uint32_t(openmpt_module_read_interleaved_stereo(mod, kRate, kChunkFrames, buffer));
    });
    openmpt_module_destroy(mod);
    return result;
}

}  // namespace bench
