// Copies standard input into a file, its first LIMIT bytes no faster than a
// given number of bytes a second, with the pipe in front of it shrunk to one
// page: whoever writes into the pipe is held to that pace from the first
// byte on. The rest passes as fast as it comes, so that a writer closing
// the pipe is not kept waiting. The Windows sound test uses it behind ALSA's
// file plugin, whose null device would otherwise take sound as fast as it is
// offered.
//   paced_sink OUT.raw BYTES_PER_SECOND LIMIT
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: paced_sink OUT.raw BYTES_PER_SECOND LIMIT\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    const double rate = std::atof(argv[2]);
    const double limit = std::atof(argv[3]);
    if (out == nullptr || rate <= 0) return 1;
    fcntl(STDIN_FILENO, F_SETPIPE_SZ, 4096);  // not a pipe: nothing to shrink
    const auto start = std::chrono::steady_clock::now();
    char chunk[1024];
    double total = 0;
    for (;;) {
        if (total < limit) {
            const auto due = start + std::chrono::duration<double>(total / rate);
            std::this_thread::sleep_until(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(due));
        }
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) break;
        if (std::fwrite(chunk, 1, static_cast<std::size_t>(got), out) != static_cast<std::size_t>(got)) return 1;
        total += static_cast<double>(got);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
