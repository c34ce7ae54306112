// Module sources: memory, file and resource readers behind one set of
// routines, and the shared state of the one load in progress.
#pragma once

#include <cstdint>

namespace modplayer {

struct ModuleSource {
    bool (*open)();  // false: the file or resource does not exist
    void (*read)(void* destination, int32_t count);
    void (*close)();
};

inline constexpr uint32_t kReadCacheSize = 8192;

struct SourceState {
    uint32_t sourceSize;      // bytes available; 0xFFFFFFFF for a file
    uint32_t sourcePosition;  // next byte to read
    const void* sourceBase;   // memory and resource: first byte; file: see fileCacheBase
    const char* sourceName;   // file or resource name
    uint32_t fileCacheBase;   // file offset of the block in readCache; 1 = none held
    int fileHandle;           // -1 when no file is open
    uint8_t readCache[kReadCacheSize];
};

extern SourceState source;
extern ModuleSource moduleSource;

// Chooses the reader set from ModPlay's flags (memory wins over file;
// neither is a resource) and sets up the shared state from its arguments.
void SelectSource(const void* sourceArgument, uint32_t length, uint32_t flags);

void SourceSeek(uint32_t offset, bool relative);

}  // namespace modplayer
