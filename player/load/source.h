// Module sources: a module is read from memory, a file or an embedded
// resource through one set of routines, so the loader need not know which.
// A Source lives for one load.
#pragma once

#include <cstdint>

namespace modplayer {

struct Source;

struct SourceReaders {
    bool (*open)(Source& source);  // false: the file or resource does not exist
    // Copies up to `count` bytes from the position and returns how many came
    // from the module. A count of 0 or less does nothing.
    int32_t (*read)(Source& source, void* destination, int32_t count);
    void (*close)(Source& source);
};

inline constexpr uint32_t kReadCacheSize = 8192;
inline constexpr uint32_t kNoCachedBlock = 1;  // never a block offset: those are multiples of 8192

// Modules embedded in the program are registered under this type.
inline constexpr const char* kModuleResourceType = "RCDATA";

// Called with every read the file reader makes of the file, so tests can see
// how reads are served.
using FileReadObserver = void (*)(uint32_t offset, uint32_t count);

struct Source {
    const SourceReaders* readers;
    uint32_t size;                      // bytes available; 0xFFFFFFFF for a file
    uint32_t position;                  // next byte to read
    const void* base;                   // memory and resource: first byte
    const char* name;                   // file or resource name
    uint32_t fileCacheBase;             // file offset of the block in readCache, or kNoCachedBlock
    uint32_t fileCacheFill;             // bytes of that block the file actually had
    intptr_t fileHandle;                // kNoFile when no file is open
    FileReadObserver fileReadObserver;  // null: none
    uint8_t readCache[kReadCacheSize];
};

// Chooses the readers from the flags (memory wins over file; neither is a
// resource) and sets up the source from the arguments: the source argument
// is the memory address or the file or resource name, `length` the size of a
// memory block (ignored for files and resources).
void SelectSource(Source& source, const void* sourceArgument, uint32_t length, uint32_t flags);

inline bool OpenSource(Source& source) { return source.readers->open(source); }
inline int32_t ReadSource(Source& source, void* destination, int32_t count) {
    return source.readers->read(source, destination, count);
}
inline void CloseSource(Source& source) { source.readers->close(source); }

// Moves the position to `offset`, or by `offset` (wrapping) when relative.
// A target that is negative as a signed number or beyond the size is
// ignored.
void SourceSeek(Source& source, uint32_t offset, bool relative);

// How many of the `wanted` bytes from the position the module holds, found
// by reading single bytes; the position stays where it is.
uint32_t BytesHeld(Source& source, uint32_t wanted);

// The memory and resource readers (the file reader is in file_source.h). A
// read past the end of memory copies what is left and leaves the rest of the
// destination as it was.
bool MemoryOpen(Source& source);
int32_t MemoryRead(Source& source, void* destination, int32_t count);
bool ResourceOpen(Source& source);

}  // namespace modplayer
