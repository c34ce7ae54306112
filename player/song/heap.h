// The private heap of a loaded song: every record of the song model is taken
// from it zero-filled, and it is released as a whole.
#pragma once

#include <cstddef>

namespace modplayer {

// No module may make the player hold more than this for one song; a load
// that asks for more fails. Real modules stay far below it.
inline constexpr std::size_t kSongMemoryBudget = 256u << 20;

struct Heap;

Heap* HeapCreate();
// A zero-filled block of `size` bytes, aligned for any record, or null when
// the heap cannot supply it (out of memory or over the budget).
void* HeapAlloc(Heap* arena, std::size_t size);
std::size_t HeapBytesInUse(const Heap* arena);
void HeapDestroy(Heap* arena);

}  // namespace modplayer
