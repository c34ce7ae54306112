#include "load/file_source.h"

#include <cstring>

#include "load/file_access.h"
#include "load/source.h"
#include "play/player_state.h"

namespace modplayer {

namespace {

constexpr uint32_t kBlockMask = ~(kReadCacheSize - 1);

bool CacheHolds(uint32_t position) {
    return source.fileCacheBase != kNoCachedBlock && position - source.fileCacheBase < kReadCacheSize;
}

// Copies from the cached block what the read still wants of it.
uint32_t CopyFromCache(uint8_t* destination, uint32_t count, uint32_t& delivered) {
    uint32_t offset = source.sourcePosition - source.fileCacheBase;
    uint32_t copied = count < kReadCacheSize - offset ? count : kReadCacheSize - offset;
    std::memcpy(destination, source.readCache + offset, copied);
    if (source.fileCacheFill > offset) {
        uint32_t inFile = source.fileCacheFill - offset;
        delivered += copied < inFile ? copied : inFile;
    }
    source.sourcePosition += copied;
    return copied;
}

void FillCache() {
    source.fileCacheBase = source.sourcePosition & kBlockMask;
    source.fileCacheFill = FileReadAt(source.fileCacheBase, source.readCache, kReadCacheSize);
}

}  // namespace

bool FileOpen() {
    source.sourceSize = 0xFFFFFFFF;
    source.fileCacheBase = kNoCachedBlock;
    source.fileCacheFill = 0;
    source.fileHandle = source.sourceName == nullptr ? -1 : OpenFileForReading(source.sourceName);
    return source.fileHandle >= 0;
}

uint32_t FileReadAt(uint32_t offset, void* destination, uint32_t count) {
    if (fileReadObserver != nullptr) fileReadObserver(offset, count);
    auto* out = static_cast<uint8_t*>(destination);
    const uint32_t done = ReadFileAt(source.fileHandle, offset, out, count);
    std::memset(out + done, 0, count - done);
    return done;
}

int32_t FileRead(void* destination, int32_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t left = count > 0 ? static_cast<uint32_t>(count) : 0;
    uint32_t delivered = 0;
    while (left > 0) {
        if (CacheHolds(source.sourcePosition)) {
            uint32_t copied = CopyFromCache(out, left, delivered);
            out += copied;
            left -= copied;
            if (left == 0) break;
        }
        uint32_t position = source.sourcePosition;
        uint32_t direct = ((position + left) & kBlockMask) - position;
        if (direct > 0 && direct <= left) {
            delivered += FileReadAt(position, out, direct);
            out += direct;
            left -= direct;
            source.sourcePosition = position + direct;
        }
        FillCache();
    }
    return static_cast<int32_t>(delivered);
}

void FileClose() {
    if (source.fileHandle >= 0) CloseFile(source.fileHandle);
    source.fileHandle = -1;
}

}  // namespace modplayer
