/*
 * Writes 48000 Hz, 2-channel, 16-bit PCM as a WAV file with the 44-byte header. Open writes that
 * header with sizes of 0, each Write appends little-endian samples and adds their count to
 * dataBytes_, and Finish seeks back, rewrites the header with the real sizes and closes the file.
 * Calls go Open, then any number of Writes, then Finish. Every short write only sets failed_,
 * which Finish reports.
 */
#include "wav_writer.h"

#include <vector>

namespace modplay {

namespace {

constexpr uint32_t kSampleRate = 48000;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBytesPerSample = 2;
constexpr uint32_t kHeaderBytes = 44;

// Low byte first: 0x1234 is written as 0x34, 0x12.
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

std::vector<uint8_t> Header(uint32_t dataBytes) {
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size leaves out the 8 bytes of "RIFF" and this field, so it is 36 plus the sample
    // bytes.
    Put32(out, kHeaderBytes - 8 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, kChannels);
    Put32(out, kSampleRate);
    // Bytes per second: 48000 * 2 * 2 = 192000; the block align that follows is 4 bytes per frame.
    Put32(out, kSampleRate * kChannels * kBytesPerSample);
    Put16(out, kChannels * kBytesPerSample);
    Put16(out, 8 * kBytesPerSample);
    PutTag(out, "data");
    Put32(out, dataBytes);
    return out;
}

}  // namespace

bool WavWriter::Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return false;
    const std::vector<uint8_t> header = Header(0);
    // A failed header write still returns true; only Finish reports it.
    failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    return true;
}

void WavWriter::Write(const int16_t* frames, uint32_t frameCount) {
    std::vector<uint8_t> bytes;
    bytes.reserve(std::size_t{frameCount} * kChannels * kBytesPerSample);
    // The cast keeps the two's-complement bits, so -1 is written as FF FF.
    for (uint32_t i = 0; i < frameCount * kChannels; ++i) Put16(bytes, static_cast<uint16_t>(frames[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    dataBytes_ += bytes.size();
}

bool WavWriter::Finish() {
    // The sizes in the header are 32-bit; a longer file keeps them at the most.
    const uint32_t dataBytes = dataBytes_ > 0xFFFFFFFFu - kHeaderBytes ? 0xFFFFFFFFu - kHeaderBytes
                                                                        : static_cast<uint32_t>(dataBytes_);
    // With the cap, the RIFF size in Header (36 plus this) stays at most 0xFFFFFFFF - 8 and cannot
    // wrap.
    const std::vector<uint8_t> header = Header(dataBytes);
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file_) != header.size())
        failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    // Cleared so the destructor does not close the file a second time.
    file_ = nullptr;
    return !failed_;
}

WavWriter::~WavWriter() {
    // Without Finish, the file keeps the header written by Open, with sizes of 0.
    if (file_ != nullptr) std::fclose(file_);
}

}  // namespace modplay
