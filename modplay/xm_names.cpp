/*
 * Collects an XM file's tracker, instrument and sample names by walking its headers through
 * Reader. Every access in Reader is bounds-checked, and any miss latches failed. ReadXmNames takes
 * the tracker name, finds the first pattern from the header size, and skips each pattern by its
 * header length plus packed size. It then reads up to 128 instruments, each followed by its sample
 * headers and sample data. Every loop stops once failed is set, so the names read before a damaged
 * spot are kept.
 */
#include "xm_names.h"

namespace modplay {

namespace {

constexpr std::size_t kTrackerNameAt = 38;
constexpr std::size_t kHeaderSizeAt = 60;
constexpr std::size_t kPatternCountAt = 70;
constexpr std::size_t kInstrumentCountAt = 72;
constexpr std::size_t kNameBytes = 20;
constexpr std::size_t kInstrumentNameBytes = 22;
constexpr uint32_t kMaxInstruments = 128;

// Reads little-endian fields without ever leaving the bytes: a read past
// the end marks the reader failed and gives 0.
struct Reader {
    const std::vector<uint8_t>& bytes;
    bool failed = false;

    bool Has(std::size_t at, std::size_t count) {
        // Testing count against size - at keeps at + count from overflowing. Once failed is set,
        // every later call returns false, even in range.
        if (at > bytes.size() || count > bytes.size() - at) failed = true;
        return !failed;
    }
    uint32_t Le(std::size_t at, int width) {
        if (!Has(at, static_cast<std::size_t>(width))) return 0;
        uint32_t value = 0;
        // The highest byte is shifted in first: bytes 01 02 at width 2 give 0x0201.
        for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
        return value;
    }
    // Names are padded with spaces or zeros.
    std::string Text(std::size_t at, std::size_t count) {
        if (!Has(at, count)) return {};
        std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
        // The text is cut at the first zero, then trailing spaces are dropped: "Bass  \0x" gives
        // "Bass".
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
};

// Returns where the instruments begin.
std::size_t SkipPatterns(Reader& reader, std::size_t at, uint32_t patterns) {
    for (uint32_t p = 0; p < patterns && !reader.failed; ++p) {
        const uint32_t headerBytes = reader.Le(at, 4);
        // The 16-bit packed-data size sits 7 bytes into each pattern header.
        const uint32_t packedBytes = reader.Le(at + 7, 2);
        at += std::size_t{headerBytes} + packedBytes;
    }
    return at;
}

// Reads one instrument at `at`; returns where the next begins.
std::size_t ReadInstrument(Reader& reader, std::size_t at, XmNames& names) {
    const uint32_t headerBytes = reader.Le(at, 4);
    InstrumentNames instrument{reader.Text(at + 4, kInstrumentNameBytes), {}};
    const uint32_t sampleCount = reader.Le(at + 27, 2);
    // The sample header size is read only when there are samples; otherwise it stays 0.
    const uint32_t sampleHeaderBytes = sampleCount > 0 ? reader.Le(at + 29, 4) : 0;
    // A header too short for its own fields fails the read, and this instrument is not added.
    if (reader.failed || headerBytes < 29) {
        reader.failed = true;
        return at;
    }
    std::size_t sample = at + headerBytes;
    uint64_t dataBytes = 0;
    // At most 256 sample headers are read. Their data lengths add up in 64 bits, so the sum cannot
    // wrap.
    for (uint32_t s = 0; s < sampleCount && s < 256 && !reader.failed; ++s) {
        dataBytes += reader.Le(sample, 4);
        instrument.samples.push_back(reader.Text(sample + 18, kInstrumentNameBytes));
        sample += sampleHeaderBytes;
    }
    names.sampleCount += static_cast<uint32_t>(instrument.samples.size());
    names.instruments.push_back(std::move(instrument));
    // Sample data larger than the whole file fails the read. The instrument just added is kept,
    // but no further instruments are read.
    if (dataBytes > reader.bytes.size()) reader.failed = true;
    // The next instrument begins after all the sample headers and then all the sample data.
    return sample + static_cast<std::size_t>(dataBytes);
}

}  // namespace

XmNames ReadXmNames(const std::vector<uint8_t>& bytes) {
    Reader reader{bytes};
    XmNames names;
    names.tracker = reader.Text(kTrackerNameAt, kNameBytes);
    // The header size is counted from its own offset, 60.
    const std::size_t patternsAt = kHeaderSizeAt + reader.Le(kHeaderSizeAt, 4);
    const uint32_t patterns = reader.Le(kPatternCountAt, 2);
    const uint32_t instruments = reader.Le(kInstrumentCountAt, 2);
    std::size_t at = SkipPatterns(reader, patternsAt, patterns);
    for (uint32_t i = 0; i < instruments && i < kMaxInstruments && !reader.failed; ++i)
        at = ReadInstrument(reader, at, names);
    return names;
}

}  // namespace modplay
