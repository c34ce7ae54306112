// The XM loader: fills the song model from the current ModuleSource.
#pragma once

#include <cstddef>
#include <cstdint>

namespace modplayer {

struct Heap;
extern Heap* heap;  // the private heap of the loaded song; null when none

// Zero-filled block from `heap`; null ends the load with failure.
void* AllocZeroed(std::size_t size);

// Reads the module through `moduleSource` (opening it first) into `song`.
// Returns false when the module cannot be played; the caller then destroys
// the heap. The caller closes the source either way.
bool LoadModule();

// samplesPerTick = 120000 div bpm; a bpm of 0 gives 120000.
void SetBpm(uint32_t bpm);

}  // namespace modplayer
