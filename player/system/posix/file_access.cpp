// Files on POSIX systems: open and pread. Offsets reach 4 GiB, so off_t
// must be 64 bits wide on 32-bit systems too (checked below), and open must
// accept files over 2 GiB there (FileSource.ReadsAcrossTheWhole32BitRangeOfAFileOver2GiB).
#define _FILE_OFFSET_BITS 64

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "system/system.h"

namespace modplayer {

static_assert(sizeof(off_t) == 8, "file offsets up to 4 GiB need a 64-bit off_t");

intptr_t OpenFileForReading(const char* name) {
    const int descriptor = ::open(name, O_RDONLY | O_CLOEXEC);
    return descriptor < 0 ? kNoFile : descriptor;
}

uint32_t ReadFileAt(intptr_t handle, uint32_t offset, void* destination, uint32_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < count) {
        ssize_t got = ::pread(static_cast<int>(handle), out + done, count - done, static_cast<off_t>(offset) + done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<uint32_t>(got);
    }
    return done;
}

void CloseFile(intptr_t handle) { ::close(static_cast<int>(handle)); }

}  // namespace modplayer
