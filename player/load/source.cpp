#include "load/source.h"

#include <cstring>

#include "load/file_source.h"
#include "load/resources.h"
#include "system/system.h"

namespace modplayer {

namespace {

constexpr uint32_t kFlagMemory = 1;
constexpr uint32_t kFlagFile = 2;

void CloseNothing(Source&) {}

constexpr SourceReaders kMemoryReaders = {MemoryOpen, MemoryRead, CloseNothing};
constexpr SourceReaders kFileReaders = {FileOpen, FileRead, FileClose};
constexpr SourceReaders kResourceReaders = {ResourceOpen, MemoryRead, CloseNothing};

}  // namespace

void SelectSource(Source& source, const void* sourceArgument, uint32_t length, uint32_t flags) {
    if (flags & kFlagMemory)
        source.readers = &kMemoryReaders;
    else if (flags & kFlagFile)
        source.readers = &kFileReaders;
    else
        source.readers = &kResourceReaders;
    source.base = sourceArgument;
    source.name = static_cast<const char*>(sourceArgument);
    source.size = length;
    source.position = 0;
    source.fileCacheBase = kNoCachedBlock;
    source.fileCacheFill = 0;
    source.fileHandle = kNoFile;
}

void SourceSeek(Source& source, uint32_t offset, bool relative) {
    uint32_t target = relative ? source.position + offset : offset;
    if (static_cast<int32_t>(target) < 0 || target > source.size) return;
    source.position = target;
}

namespace {

bool HasByteAt(Source& source, uint64_t offset) {
    if (offset > 0x7FFFFFFF) return false;
    const uint32_t position = source.position;
    source.position = static_cast<uint32_t>(offset);
    uint8_t byte = 0;
    const bool held = ReadSource(source, &byte, 1) == 1;
    source.position = position;
    return held;
}

}  // namespace

// A search for the last byte held: the module's end is not known in advance
// for a file.
uint32_t BytesHeld(Source& source, uint32_t wanted) {
    if (wanted == 0 || HasByteAt(source, uint64_t{source.position} + wanted - 1)) return wanted;
    uint32_t held = 0, notBeyond = wanted - 1;
    while (held < notBeyond) {
        const uint32_t middle = held + (notBeyond - held + 1) / 2;
        if (HasByteAt(source, uint64_t{source.position} + middle - 1))
            held = middle;
        else
            notBeyond = middle - 1;
    }
    return held;
}

bool MemoryOpen(Source& source) { return source.base != nullptr; }

int32_t MemoryRead(Source& source, void* destination, int32_t count) {
    if (count <= 0) return 0;
    uint32_t position = source.position;
    uint32_t available = position < source.size ? source.size - position : 0;
    uint32_t copied = static_cast<uint32_t>(count) < available ? static_cast<uint32_t>(count) : available;
    if (copied == 0) return 0;
    std::memcpy(destination, static_cast<const uint8_t*>(source.base) + position, copied);
    // The position moves by the whole request even when the end cut it short,
    // so every later read finds nothing.
    source.position = position + static_cast<uint32_t>(count);
    return static_cast<int32_t>(copied);
}

// The length argument of a resource source would name the image to search;
// this program has only its own registry.
bool ResourceOpen(Source& source) {
    const Resource* found = FindResource(kModuleResourceType, source.name);
    if (found == nullptr) return false;
    source.base = found->data;
    source.size = found->size;
    source.position = 0;
    return true;
}

}  // namespace modplayer
