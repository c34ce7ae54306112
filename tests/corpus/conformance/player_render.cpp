#include "player_render.h"

#include <memory>

#include "modplayer.h"

using namespace reference;

namespace {
struct DestroyPlayer {
    void operator()(ModPlayer* player) const { ModPlayerDestroy(player); }
};
}  // namespace

// One pass, as a player plays by default: up to the end of the order list,
// or, for a song that loops by a jump, up to where it comes back to a row it
// has played.
Rendering RenderWithPlayer(std::span<const uint8_t> module, const RenderSpan& span, int32_t interpolation) {
    ModSettings settings;
    ModSettingsInit(&settings);
    settings.interpolation = interpolation;
    std::unique_ptr<ModPlayer, DestroyPlayer> player(ModPlayerCreate(&settings));
    if (ModPlayerLoad(player.get(), module.data(), uint32_t(module.size()), mfMemory) != MOD_OK) return {};
    RenderingBuilder builder = StartRendering(span);
    int16_t frames[kBlockFrames * 2];
    while (!SpanCovered(builder, span)) {
        const auto count = static_cast<uint32_t>(ModPlayerRead(player.get(), frames, kBlockFrames));
        ModStatus status{};
        ModPlayerGetStatus(player.get(), &status);
        if (count > 0) AppendChunk(builder, frames, count, status.order << 16 | status.row);
        if (count < kBlockFrames) EndPass(builder, builder.rendering.renderedFrames);
    }
    return builder.rendering;
}
