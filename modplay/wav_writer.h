// Writes 48000 Hz 16-bit stereo PCM as a WAV file, block by block; the sizes
// in the header are filled in when the file is finished.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace modplay {

class WavWriter {
public:
    // False when the file cannot be created.
    bool Open(const std::string& path);
    // `frameCount` interleaved left/right frames.
    void Write(const int16_t* frames, uint32_t frameCount);
    // Completes the header and closes the file; false if anything failed.
    bool Finish();
    ~WavWriter();

private:
    std::FILE* file_ = nullptr;
    uint64_t dataBytes_ = 0;
    bool failed_ = false;
};

}  // namespace modplay
