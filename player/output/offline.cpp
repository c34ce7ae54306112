// Rendering without a device: the same blocks the output thread would
// render, handed to the caller one at a time.
#include "output/offline.h"

#include <cstring>

#include "load/loader.h"
#include "modplayer.h"
#include "play/one_pass.h"
#include "play/player_state.h"
#include "mix/render.h"

using namespace modplayer;

void modplayer::EndRenderAfterOnePass(bool onePass) { endAfterOnePass = onePass; }

extern "C" {

int ModRenderStart(const void* source, uint32_t length, uint32_t flags) {
    ModStop();
    if (source == nullptr) return 0;
    noLoop = (flags & mfNoLoop) ? 1 : 0;
    paused = (flags & mfSuspended) ? 1 : 0;
    if (outputVolume == 0) outputVolume = 32768;
    StartPass();
    if (LoadSong(source, length, flags)) return 1;
    ModStop();
    return 0;
}

uint32_t ModRenderBlock(int16_t* frames) {
    const std::size_t blockValues = std::size_t{kBlockFrames} * 2;
    if (heap == nullptr || songEnded) {
        if (frames != nullptr) std::memset(frames, 0, blockValues * sizeof(int16_t));
        return 0;
    }
    const uint32_t block = renderBlock;
    const bool wasPaused = paused != 0;
    const uint32_t songFrames = RenderBlock();
    if (frames != nullptr) std::memcpy(frames, RingBuffer + block * blockValues, blockValues * sizeof(int16_t));
    // The block handed out is the one that sounds, so the getters describe it
    // as they describe the block the device plays; while paused the sounding
    // block stands still, as it does during playback.
    if (!wasPaused) BlockInfo.soundingBlock = block;
    return songFrames;
}

}  // extern "C"
