// Copies standard input into a file no faster than a given number of bytes
// a second, counted from the first byte, with the pipe in front of it shrunk
// to one page: whoever writes into the pipe is held to that pace. The
// Windows sound test uses it behind ALSA's file plugin, whose null device
// would otherwise take sound as fast as it is offered.
//   paced_sink OUT.raw BYTES_PER_SECOND READY
// READY is created once the pipe is shrunk: a writer that starts before
// then may fill the pipe's full size at once, and a pipe that holds more
// than a page cannot be shrunk any more. Each piece read is written at once,
// so OUT.raw holds all that was read while the writer still runs.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

bool WriteAll(int fd, const char* bytes, ssize_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, static_cast<std::size_t>(count));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        count -= written;
    }
    return true;
}

// A pipe that is already small, or no pipe at all, needs no shrinking.
bool ShrinkInput() {
    const int size = fcntl(STDIN_FILENO, F_GETPIPE_SZ);
    if (size < 0 || size <= 4096) return true;
    return fcntl(STDIN_FILENO, F_SETPIPE_SZ, 4096) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: paced_sink OUT.raw BYTES_PER_SECOND READY\n");
        return 2;
    }
    const int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const double rate = std::atof(argv[2]);
    if (out < 0 || rate <= 0) return 1;
    if (!ShrinkInput()) {
        std::fprintf(stderr, "paced_sink: cannot shrink the pipe: %s\n", std::strerror(errno));
        return 1;
    }
    const int ready = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (ready < 0) return 1;
    close(ready);
    // The pace is counted from the first byte, which may come long after the
    // pipe was made.
    auto start = std::chrono::steady_clock::time_point::max();
    char chunk[1024];
    double total = 0;
    for (;;) {
        if (total > 0) {
            const auto due = start + std::chrono::duration<double>(total / rate);
            std::this_thread::sleep_until(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(due));
        }
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (total == 0) start = std::chrono::steady_clock::now();
        if (!WriteAll(out, chunk, got)) return 1;
        total += static_cast<double>(got);
    }
    return close(out) == 0 ? 0 : 1;
}
