#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "system/system.h"

namespace modplayer {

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
