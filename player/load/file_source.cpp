/*
 * Reads an opened file through Source, using a one-block cache aligned to block boundaries.
 * FileRead first copies what the cached block holds. It then reads the whole blocks up to the last
 * boundary the read reaches straight into the destination. Finally it refills the cache at the new
 * position and loops. The position always moves by the full count, because missing bytes become
 * zeros, but the result counts only the bytes the file had. FileOpen must come first.
 */
#include "load/file_source.h"

#include <cstring>

#include "load/source.h"
#include "system/system.h"

namespace modplayer {

namespace {

// The mask needs a power-of-two block size. With 8192, position 10000 & mask gives 8192.
constexpr uint32_t kBlockMask = ~(kReadCacheSize - 1);

bool CacheHolds(const Source& source, uint32_t position) {
    // The unsigned subtraction wraps for a position below the base, so one comparison rejects both
    // sides of the block.
    return source.fileCacheBase != kNoCachedBlock && position - source.fileCacheBase < kReadCacheSize;
}

// Copies from the cached block what the read still wants of it.
uint32_t CopyFromCache(Source& source, uint8_t* destination, uint32_t count, uint32_t& delivered) {
    uint32_t offset = source.position - source.fileCacheBase;
    uint32_t copied = count < kReadCacheSize - offset ? count : kReadCacheSize - offset;
    std::memcpy(destination, source.readCache + offset, copied);
    // fileCacheFill counts the block bytes the file had; the zeros past it are copied but not
    // counted. With fill 100, offset 90 and 30 copied, delivered grows by 10.
    if (source.fileCacheFill > offset) {
        uint32_t inFile = source.fileCacheFill - offset;
        delivered += copied < inFile ? copied : inFile;
    }
    source.position += copied;
    return copied;
}

void FillCache(Source& source) {
    source.fileCacheBase = source.position & kBlockMask;
    source.fileCacheFill = FileReadAt(source, source.fileCacheBase, source.readCache, kReadCacheSize);
}

}  // namespace

bool FileOpen(Source& source) {
    source.size = 0xFFFFFFFF;
    source.fileCacheBase = kNoCachedBlock;
    source.fileCacheFill = 0;
    // A null name opens nothing, and FileOpen returns false.
    source.fileHandle = source.name == nullptr ? kNoFile : OpenFileForReading(source.name);
    return source.fileHandle != kNoFile;
}

uint32_t FileReadAt(Source& source, uint32_t offset, void* destination, uint32_t count) {
    if (source.fileReadObserver != nullptr) source.fileReadObserver(offset, count);
    auto* out = static_cast<uint8_t*>(destination);
    const uint32_t done = ReadFileAt(source.fileHandle, offset, out, count);
    // The rest is zeroed, so the destination always gets all `count` bytes.
    std::memset(out + done, 0, count - done);
    return done;
}

int32_t FileRead(Source& source, void* destination, int32_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    // A zero or negative count reads nothing and returns 0.
    uint32_t left = count > 0 ? static_cast<uint32_t>(count) : 0;
    uint32_t delivered = 0;
    while (left > 0) {
        if (CacheHolds(source, source.position)) {
            uint32_t copied = CopyFromCache(source, out, left, delivered);
            out += copied;
            left -= copied;
            if (left == 0) break;
        }
        uint32_t position = source.position;
        // Example with 8192: position 100, left 20000 gives 16384 - 100 = 16284 read directly, and
        // the last 3716 come from the refilled cache. A read ending inside the current block wraps
        // or gives 0, and the test skips it.
        uint32_t direct = ((position + left) & kBlockMask) - position;
        if (direct > 0 && direct <= left) {
            delivered += FileReadAt(source, position, out, direct);
            out += direct;
            left -= direct;
            source.position = position + direct;
        }
        // The cache is refilled at the new position, and the next pass copies from it.
        FillCache(source);
    }
    return static_cast<int32_t>(delivered);
}

void FileClose(Source& source) {
    if (source.fileHandle != kNoFile) CloseFile(source.fileHandle);
    // Reset so a second FileClose does nothing.
    source.fileHandle = kNoFile;
}

}  // namespace modplayer
