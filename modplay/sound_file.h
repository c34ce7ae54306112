// Writes 16-bit sound, stereo or mono at any rate, to a file in the format
// asked for: WAV, FLAC and Ogg Vorbis through libsndfile, or headerless PCM.
// "-" is standard output. Where the output cannot seek back (a pipe), a
// WAV header is written first with the length given in advance. A build
// without libsndfile writes WAV itself, its header completed at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace modplay {

struct SoundEncoder;

enum class SoundFormat { wav, flac, ogg, raw };

// The format the extension of `path` names (letter case aside); empty for
// an extension that names none. A name without extension, and "-", is WAV.
std::optional<SoundFormat> FormatOf(const std::string& path);
// Whether the file name in `path` has an extension ("-" has none).
bool HasExtension(const std::string& path);
const char* ExtensionOf(SoundFormat format);

inline constexpr uint64_t kUnknownLength = ~uint64_t{0};

// What the frames are: `channels` is 1 or 2. Frames always come stereo;
// mono gets the mean of both sides.
struct SoundShape {
    uint32_t rate = 48000;
    uint16_t channels = 2;
};

class SoundFile {
public:
    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile();

    // `plannedFrames` is how many frames will be written, or kUnknownLength.
    // False with `error` set when the output cannot be made.
    bool Open(const std::string& path, SoundFormat format, SoundShape shape, uint64_t plannedFrames,
              std::string& error);
    // `frameCount` interleaved left/right frames.
    void Write(const int16_t* frames, uint32_t frameCount);
    // True when the output must get exactly the planned frames: a streamed
    // WAV whose header already says how many.
    bool NeedsPlannedLength() const { return streamedHeader_; }
    // Closes the output; false if anything failed.
    bool Finish();

private:
    void WriteBytes(const void* bytes, std::size_t count);
    void CompleteHeader();

    SoundShape shape_;
    std::vector<int16_t> mono_;
    int fd_ = -1;
    bool ownsFd_ = false;
    SoundEncoder* encoder_ = nullptr;
    bool streamedHeader_ = false;
    bool headerToComplete_ = false;  // a WAV header written before its length was known
    uint64_t framesWritten_ = 0;
    bool failed_ = false;
};

}  // namespace modplay
