// What the stages of LoadModule share (pattern_loader.h, instrument_loader.h,
// sample_loader.h, sample_decoding.h): each reads its part of the module
// from the source into the song model, and each returns why the module
// cannot be played or the heap cannot hold it (LoadFailure::none when its
// part was read).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "load/source.h"
#include "song/heap.h"
#include "song/song.h"

namespace modplayer {

inline constexpr uint32_t kLargestModule = 0x7FFFFFFF;

static_assert(std::endian::native == std::endian::little,
              "module fields and sample data are read straight into little-endian records");

inline uint16_t ReadLe16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
inline uint32_t ReadLe32(const uint8_t* bytes) {
    return static_cast<uint32_t>(ReadLe16(bytes)) | static_cast<uint32_t>(ReadLe16(bytes + 2)) << 16;
}

// Moves the position to `target` as the file's own sizes say, even past the
// end, where reads find nothing; a target beyond the largest module a source
// can hold stops there.
inline void MoveTo(Source& source, uint64_t target) {
    source.position = static_cast<uint32_t>(target < kLargestModule ? target : kLargestModule);
}

// A zero-filled block from the song's heap; null ends the load with failure.
inline void* AllocZeroed(const Song& song, std::size_t size) { return HeapAlloc(song.heap, size); }

// Keeps a name of `bytes` bytes as stored, zero-terminated, in `name`, which
// has room for them and the terminator.
inline void CopyName(char* name, const uint8_t* stored, std::size_t bytes) {
    std::memcpy(name, stored, bytes);
    name[bytes] = 0;
}

}  // namespace modplayer
