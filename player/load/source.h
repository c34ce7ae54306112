// Module sources: memory, file and resource readers behind one set of
// routines, and the shared state of the one load in progress.
#pragma once

#include <cstdint>

namespace modplayer {

struct ModuleSource {
    bool (*open)();  // false: the file or resource does not exist
    // Copies up to `count` bytes from sourcePosition and returns how many
    // came from the module. A count of 0 or less does nothing.
    int32_t (*read)(void* destination, int32_t count);
    void (*close)();
};

inline constexpr uint32_t kReadCacheSize = 8192;
inline constexpr uint32_t kNoCachedBlock = 1;  // never a block offset: those are multiples of 8192

// Modules embedded in the program are registered under this type.
inline constexpr const char* kModuleResourceType = "RCDATA";

struct SourceState {
    uint32_t sourceSize;      // bytes available; 0xFFFFFFFF for a file
    uint32_t sourcePosition;  // next byte to read
    const void* sourceBase;   // memory and resource: first byte
    const char* sourceName;   // file or resource name
    uint32_t fileCacheBase;   // file offset of the block in readCache, or kNoCachedBlock
    uint32_t fileCacheFill;   // bytes of that block the file actually had
    int fileHandle;           // -1 when no file is open
    uint8_t readCache[kReadCacheSize];
};

// Chooses the reader set from ModPlay's flags (memory wins over file;
// neither is a resource) and sets up the shared state from its arguments:
// the source argument is the memory address or the file or resource name,
// `length` the size of a memory block (ignored for files and resources).
void SelectSource(const void* sourceArgument, uint32_t length, uint32_t flags);

// Moves sourcePosition to `offset`, or by `offset` (wrapping) when relative.
// A target that is negative as a signed number or beyond sourceSize is
// ignored.
void SourceSeek(uint32_t offset, bool relative);

// The memory and resource readers, for the reader sets (the file reader is in
// file_source.h). A read past the end of memory copies what is left and
// leaves the rest of the destination as it was.
bool MemoryOpen();
int32_t MemoryRead(void* destination, int32_t count);
bool ResourceOpen();

// Called with every FileReadAt request, so tests can see how reads are served.
using FileReadObserver = void (*)(uint32_t offset, uint32_t count);

}  // namespace modplayer
