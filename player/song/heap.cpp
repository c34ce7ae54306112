#include "song/heap.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MODPLAYER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MODPLAYER_ASAN 1
#endif
#endif
#ifdef MODPLAYER_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace modplayer {

namespace {

// AddressSanitizer sees a chunk as one allocation, so an overrun from one
// block into the next would go unseen. In its builds every block is followed
// by a gap, and all of a chunk that is not handed out is poisoned; elsewhere
// blocks are packed.
#ifdef MODPLAYER_ASAN
constexpr std::size_t kGuardGap = 32;
void Poison(void* start, std::size_t size) { ASAN_POISON_MEMORY_REGION(start, size); }
void Unpoison(void* start, std::size_t size) { ASAN_UNPOISON_MEMORY_REGION(start, size); }
#else
constexpr std::size_t kGuardGap = 0;
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif

// Blocks are carved from chunks; a request larger than a chunk gets a chunk
// of its own. Chunks come zero-filled from calloc and are never reused, so a
// block is zero when handed out.
constexpr std::size_t kChunkSize = 64 * 1024;
constexpr std::size_t kAlign = alignof(std::max_align_t);

struct Chunk {
    Chunk* next;
    std::size_t size;  // usable bytes after the header
    std::size_t used;
};

constexpr std::size_t kHeaderSize = (sizeof(Chunk) + kAlign - 1) / kAlign * kAlign;

std::size_t RoundUp(std::size_t size) { return (size + kAlign - 1) / kAlign * kAlign; }

std::byte* ChunkData(Chunk* chunk) { return reinterpret_cast<std::byte*>(chunk) + kHeaderSize; }

}  // namespace

struct Heap {
    Chunk* chunks = nullptr;  // newest first; only the newest has room left
    std::size_t bytesInUse = 0;
};

Heap* HeapCreate() { return new (std::nothrow) Heap; }

void* HeapAlloc(Heap* arena, std::size_t size) {
    if (arena == nullptr || size > kSongMemoryBudget) return nullptr;
    std::size_t rounded = RoundUp(size == 0 ? 1 : size) + kGuardGap;
    Chunk* current = arena->chunks;
    if (current == nullptr || current->size - current->used < rounded) {
        std::size_t chunkSize = rounded > kChunkSize ? rounded : kChunkSize;
        if (arena->bytesInUse + chunkSize > kSongMemoryBudget) return nullptr;
        auto* fresh = static_cast<Chunk*>(std::calloc(1, kHeaderSize + chunkSize));
        if (fresh == nullptr) return nullptr;
        fresh->size = chunkSize;
        Poison(ChunkData(fresh), chunkSize);
        arena->bytesInUse += chunkSize;
        if (rounded > kChunkSize && current != nullptr) {
            // Keep the partly used chunk in front so later small blocks still fit there.
            fresh->next = current->next;
            current->next = fresh;
            fresh->used = rounded;
            Unpoison(ChunkData(fresh), size);
            return ChunkData(fresh);
        }
        fresh->next = current;
        arena->chunks = current = fresh;
    }
    void* block = ChunkData(current) + current->used;
    current->used += rounded;
    Unpoison(block, size);
    return block;
}

std::size_t HeapBytesInUse(const Heap* arena) { return arena == nullptr ? 0 : arena->bytesInUse; }

void HeapDestroy(Heap* arena) {
    if (arena == nullptr) return;
    for (Chunk* chunk = arena->chunks; chunk != nullptr;) {
        Chunk* next = chunk->next;
        Unpoison(ChunkData(chunk), chunk->size);
        std::free(chunk);
        chunk = next;
    }
    delete arena;
}

}  // namespace modplayer
