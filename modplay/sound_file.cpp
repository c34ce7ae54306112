/*
 * Writes 16-bit sound to a file descriptor, either as bytes made here (headerless PCM and WAV) or
 * through a SoundEncoder. Open chooses the path once: raw gets no header, WAV to a pipe or in a
 * build without an encoder gets its header at once, and the rest goes to OpenSoundEncoder. Write
 * folds stereo to mono when asked and passes frames to the encoder or to WriteBytes. Finish closes
 * the encoder, rewrites a seekable WAV header with the count actually written, and closes a
 * descriptor it opened; failed_ stays set through all of them.
 */
#include "sound_file.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "sound_encoder.h"

namespace modplay {

namespace {

constexpr uint16_t kBytesPerSample = 2;
constexpr uint32_t kWavHeaderBytes = 44;
// Sizes that common readers take as "to the end of the stream".
constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;

#ifdef _WIN32
constexpr int kStandardOutput = 1;
// Without it every newline byte in the sound would gain a carriage return.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_TRUNC | O_BINARY;
#else
constexpr int kStandardOutput = STDOUT_FILENO;
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
#endif

// Little-endian, as WAV stores its fields; only the low 16 bits of `v` are kept.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The header of a WAV file whose length is told before its data.
std::vector<uint8_t> StreamedWavHeader(SoundShape shape, uint64_t frames) {
    const uint16_t channels = shape.channels;
    // 48000 stereo frames give 48000 * 2 * 2 = 192000 data bytes and a RIFF size of 192036; an
    // unknown length, or one too large for 32 bits once the 36 bytes after the RIFF size are
    // added, puts kUnknownSize in both size fields.
    const uint64_t dataBytes = frames == kUnknownLength ? kUnknownSize : frames * channels * kBytesPerSample;
    const bool fits = dataBytes <= kUnknownSize - (kWavHeaderBytes - 8);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, fits ? static_cast<uint32_t>(kWavHeaderBytes - 8 + dataBytes) : kUnknownSize);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, channels);
    Put32(out, shape.rate);
    Put32(out, shape.rate * channels * kBytesPerSample);
    Put16(out, channels * kBytesPerSample);
    Put16(out, 8 * kBytesPerSample);
    PutTag(out, "data");
    Put32(out, fits ? static_cast<uint32_t>(dataBytes) : kUnknownSize);
    return out;
}

// A pipe fails lseek, which tells a streamed WAV from one whose header can be rewritten later.
bool Seekable(int fd) { return lseek(fd, 0, SEEK_CUR) != -1; }

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// Only '/' separates directories: "a.b/name" has no extension, its last dot lying before its last
// slash.
bool HasExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::optional<SoundFormat> FormatOf(const std::string& path) {
    if (!HasExtension(path)) return SoundFormat::wav;
    // The text after the last dot, so "song.WAV" gives "wav" and "song." an empty extension that
    // matches none.
    const std::string extension = Lowered(path.substr(path.rfind('.') + 1));
    if (extension == "wav") return SoundFormat::wav;
    if (extension == "flac") return SoundFormat::flac;
    if (extension == "ogg" || extension == "oga") return SoundFormat::ogg;
    if (extension == "raw" || extension == "pcm") return SoundFormat::raw;
    return std::nullopt;
}

const char* ExtensionOf(SoundFormat format) {
    switch (format) {
        case SoundFormat::flac: return ".flac";
        case SoundFormat::ogg: return ".ogg";
        case SoundFormat::raw: return ".raw";
        default: return ".wav";
    }
}

bool SoundFile::Open(const std::string& path, SoundFormat format, SoundShape shape, uint64_t plannedFrames,
                     std::string& error) {
    shape_ = shape;
    // Standard output is never owned, so Finish and the destructor leave it open.
    if (path == "-") {
        fd_ = kStandardOutput;
#ifdef _WIN32
        _setmode(fd_, O_BINARY);
#endif
    } else {
        fd_ = open(path.c_str(), kCreateFlags, 0644);
        ownsFd_ = fd_ >= 0;
    }
    if (fd_ < 0) {
        error = std::string("cannot create: ") + std::strerror(errno);
        return false;
    }
    if (format == SoundFormat::raw) return true;
    const bool seekable = Seekable(fd_);
    // A seekable WAV goes to libsndfile when the build has it; otherwise the header goes out now
    // with `plannedFrames`.
    if (format == SoundFormat::wav && (!seekable || !kHasSoundEncoder)) {
        const std::vector<uint8_t> header = StreamedWavHeader(shape_, plannedFrames);
        WriteBytes(header.data(), header.size());
        // A pipe with an unknown length carries open-ended sizes and may take any number of
        // frames.
        streamedHeader_ = !seekable && plannedFrames != kUnknownLength;
        headerToComplete_ = seekable;
        return true;
    }
    encoder_ = OpenSoundEncoder(fd_, format, shape_, error);
    return encoder_ != nullptr;
}

void SoundFile::WriteBytes(const void* bytes, std::size_t count) {
    const char* at = static_cast<const char*>(bytes);
    // Once a write fails nothing more is written; an interrupted write is retried and a write of
    // zero bytes counts as failure.
    while (count > 0 && !failed_) {
        const ssize_t written = write(fd_, at, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failed_ = true;
            return;
        }
        at += written;
        count -= static_cast<std::size_t>(written);
    }
}

void SoundFile::Write(const int16_t* frames, uint32_t frameCount) {
    if (failed_) return;
    if (shape_.channels == 1) {
        // The mean, rounded down alike for both signs: exact where both
        // sides are equal.
        mono_.resize(frameCount);
        for (uint32_t i = 0; i < frameCount; ++i)
            mono_[i] = static_cast<int16_t>((frames[2 * i] + frames[2 * i + 1]) >> 1);
        frames = mono_.data();
    }
    if (encoder_ != nullptr) {
        if (!EncodeFrames(*encoder_, frames, frameCount)) failed_ = true;
        return;
    }
    // Only the self-written path counts frames, for CompleteHeader.
    framesWritten_ += frameCount;
    std::vector<uint8_t> bytes;
    bytes.reserve(std::size_t{frameCount} * shape_.channels * kBytesPerSample);
    for (uint32_t i = 0; i < frameCount * shape_.channels; ++i) Put16(bytes, static_cast<uint16_t>(frames[i]));
    WriteBytes(bytes.data(), bytes.size());
}

// The header written at the start, now with the length that was written.
void SoundFile::CompleteHeader() {
    // Cleared first, so the header is rewritten at most once.
    headerToComplete_ = false;
    if (failed_ || lseek(fd_, 0, SEEK_SET) != 0) {
        failed_ = true;
        return;
    }
    const std::vector<uint8_t> header = StreamedWavHeader(shape_, framesWritten_);
    WriteBytes(header.data(), header.size());
}

bool SoundFile::Finish() {
    // The encoder goes first, as closing it may still write through fd_; with no encoder this
    // succeeds.
    if (!CloseSoundEncoder(encoder_)) failed_ = true;
    encoder_ = nullptr;
    if (headerToComplete_) CompleteHeader();
    if (ownsFd_ && close(fd_) != 0) failed_ = true;
    ownsFd_ = false;
    // Reset so the destructor neither closes the descriptor again nor touches a freed encoder.
    fd_ = -1;
    return !failed_;
}

SoundFile::~SoundFile() {
    CloseSoundEncoder(encoder_);
    if (ownsFd_) close(fd_);
}

}  // namespace modplay
