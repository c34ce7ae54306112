/*
 * Reads files through POSIX descriptors. pread reads at an absolute offset and does not use the
 * file's shared position.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "load/file_access.h"

namespace modplayer {

int OpenFileForReading(const char* name) { return ::open(name, O_RDONLY | O_CLOEXEC); }

uint32_t ReadFileAt(int handle, uint32_t offset, void* destination, uint32_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < count) {
        ssize_t got = ::pread(handle, out + done, count - done, static_cast<off_t>(offset) + done);
        // A signal interrupted the read before any byte came, so it is retried. Zero bytes or an
        // error ends the loop with a short count.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<uint32_t>(got);
    }
    return done;
}

void CloseFile(int handle) { ::close(handle); }

}  // namespace modplayer
