#include "load/source.h"

#include <cstring>

#include "load/file_source.h"
#include "load/resources.h"
#include "play/player_state.h"

namespace modplayer {

namespace {

constexpr uint32_t kFlagMemory = 1;
constexpr uint32_t kFlagFile = 2;

void CloseNothing() {}

constexpr ModuleSource kMemoryReaders = {MemoryOpen, MemoryRead, CloseNothing};
constexpr ModuleSource kFileReaders = {FileOpen, FileRead, FileClose};
constexpr ModuleSource kResourceReaders = {ResourceOpen, MemoryRead, CloseNothing};

}  // namespace

void SelectSource(const void* sourceArgument, uint32_t length, uint32_t flags) {
    if (flags & kFlagMemory)
        moduleSource = kMemoryReaders;
    else if (flags & kFlagFile)
        moduleSource = kFileReaders;
    else
        moduleSource = kResourceReaders;
    source.sourceBase = sourceArgument;
    source.sourceName = static_cast<const char*>(sourceArgument);
    source.sourceSize = length;
    source.sourcePosition = 0;
    source.fileCacheBase = kNoCachedBlock;
    source.fileCacheFill = 0;
    source.fileHandle = -1;
}

void SourceSeek(uint32_t offset, bool relative) {
    uint32_t target = relative ? source.sourcePosition + offset : offset;
    if (static_cast<int32_t>(target) < 0 || target > source.sourceSize) return;
    source.sourcePosition = target;
}

bool MemoryOpen() { return source.sourceBase != nullptr; }

int32_t MemoryRead(void* destination, int32_t count) {
    if (count <= 0) return 0;
    uint32_t position = source.sourcePosition;
    uint32_t available = position < source.sourceSize ? source.sourceSize - position : 0;
    uint32_t copied = static_cast<uint32_t>(count) < available ? static_cast<uint32_t>(count) : available;
    if (copied == 0) return 0;
    std::memcpy(destination, static_cast<const uint8_t*>(source.sourceBase) + position, copied);
    // The position moves by the whole request even when the end cut it short,
    // so every later read finds nothing.
    source.sourcePosition = position + static_cast<uint32_t>(count);
    return static_cast<int32_t>(copied);
}

// The length argument of a resource source would name the image to search;
// this program has only its own registry.
bool ResourceOpen() {
    const Resource* found = FindResource(kModuleResourceType, source.sourceName);
    if (found == nullptr) return false;
    source.sourceBase = found->data;
    source.sourceSize = found->size;
    source.sourcePosition = 0;
    return true;
}

}  // namespace modplayer
