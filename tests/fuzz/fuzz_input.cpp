#include "fuzz_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "modplayer.h"

namespace fuzzing {

namespace {

constexpr uint32_t kBlocksPerSecond = (48000 + MOD_BLOCK_FRAMES - 1) / MOD_BLOCK_FRAMES;

void RenderOneSecond() {
    static int16_t frames[MOD_BLOCK_FRAMES * 2];
    for (uint32_t i = 0; i < kBlocksPerSecond; ++i) ModRenderBlock(frames);
}

void PlayLoaded() {
    RenderOneSecond();
    ModJumpToOrder(3);
    RenderOneSecond();
}

// One file per process, rewritten for every input and removed at exit.
class ScratchFile {
public:
    ScratchFile() {
        char pattern[] = "/tmp/modplayer-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) std::abort();
        close(fd);
        path_ = pattern;
    }
    ~ScratchFile() { std::remove(path_.c_str()); }

    const char* Hold(const uint8_t* data, std::size_t size) {
        const int fd = open(path_.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0) std::abort();
        for (std::size_t written = 0; written < size;) {
            const ssize_t n = write(fd, data + written, size - written);
            if (n <= 0) std::abort();
            written += static_cast<std::size_t>(n);
        }
        close(fd);
        return path_.c_str();
    }

private:
    std::string path_;
};

}  // namespace

void PlayFromMemory(const uint8_t* data, std::size_t size) {
    // Lengths beyond 32 bits cannot be described to the player; libFuzzer
    // never makes them.
    if (ModRenderStart(data, static_cast<uint32_t>(size), mfMemory)) PlayLoaded();
    ModStop();
}

void PlayFromFile(const uint8_t* data, std::size_t size) {
    static ScratchFile file;
    if (ModRenderStart(file.Hold(data, size), 0, mfFile)) PlayLoaded();
    ModStop();
}

}  // namespace fuzzing
