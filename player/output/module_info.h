// What a module declares about itself, and how long one pass through it
// lasts.
#pragma once

#include <cstdint>

namespace modplayer {

struct ModuleInfo {
    char title[24];
    uint32_t channels;
    uint32_t patterns;
    uint32_t instruments;
    uint32_t length;  // order-table entries in use
    uint32_t restart;
    uint32_t speed;
    uint32_t bpm;
    bool linearFrequencies;
    uint64_t onePassFrames;  // output frames, at most the limit given
};

// Loads the module named as for ModRenderStart (source, length, flags),
// reads its header fields and runs the sequencer through one pass without
// mixing, stopping at `frameLimit` frames. Leaves the player stopped.
// Returns false when the module does not load.
bool ReadModuleInfo(const void* module, uint32_t length, uint32_t flags, uint64_t frameLimit, ModuleInfo& info);

}  // namespace modplayer
