// Sample headers: lengths and loop points turned into frames and made
// consistent, so the mixer never leaves the sample's data.
#include "load/sample_loader.h"

#include <algorithm>

#include "load/loader_steps.h"
#include "load/sample_decoding.h"

namespace modplayer {

namespace {

constexpr uint32_t kSampleHeaderBytes = 40;
constexpr uint32_t kMaxSampleLength = 1u << 22;  // frames

struct SampleHeader {
    uint32_t length, loopStart, loopLength;  // frames
    uint8_t volume, type, panning, packing;
    int8_t finetune, relativeNote;
    const uint8_t* name;  // kNameBytes, in the raw header
};

// A header shorter than 40 bytes leaves the fields it does not cover zero.
SampleHeader ReadSampleHeader(Source& source, uint32_t headerSize, Name& name) {
    uint8_t raw[kSampleHeaderBytes] = {};
    ReadSource(source, raw, static_cast<int32_t>(headerSize));
    CopyName(name, raw + 18, kNameBytes);
    SampleHeader header{};
    header.length = ReadLe32(raw);
    header.loopStart = ReadLe32(raw + 4);
    header.loopLength = ReadLe32(raw + 8);
    header.volume = raw[12];
    header.finetune = static_cast<int8_t>(raw[13]);
    header.type = raw[14];
    header.panning = raw[15];
    header.relativeNote = static_cast<int8_t>(raw[16]);
    header.packing = raw[17];
    return header;
}

// Lengths in the file are bytes; 16-bit data has half as many frames, and
// the last byte of an odd byte length is not read.
void ClampLoop(SampleHeader& header, uint8_t& loopType) {
    if (header.type & xm::kSixteenBitSample) {
        header.length >>= 1;
        header.loopStart >>= 1;
        header.loopLength >>= 1;
    }
    header.loopStart = std::min(header.loopStart, header.length);
    header.loopLength = std::min(header.loopLength, header.length - header.loopStart);
    loopType = header.type & xm::kLoopTypeMask;
    if (loopType == xm::noLoop || header.loopLength == 0) {
        header.loopStart = 0;
        header.loopLength = header.length;
        loopType = xm::noLoop;
    }
}

// Header and frames share one block; the frames are filled in later.
Sample* AllocateSample(const Song& song, const SampleHeader& header, uint8_t loopType) {
    std::size_t values = static_cast<std::size_t>(header.length) + kSampleSpareValues;
    auto* sample = static_cast<Sample*>(AllocZeroed(song, sizeof(Sample) + values * sizeof(int16_t)));
    if (sample == nullptr) return nullptr;
    sample->length = header.length;
    sample->loopStart = header.loopStart;
    sample->loopLength = header.loopLength;
    sample->volume = header.volume;
    sample->finetune = header.finetune;
    sample->is16Bit = (header.type & xm::kSixteenBitSample) ? 1 : 0;
    sample->panning = header.panning;
    sample->relativeNote = header.relativeNote;
    sample->packing = header.packing;
    sample->loopType = loopType;
    return sample;
}

// A sample too long to play fails the load before anything is allocated for it.
LoadFailure LoadSampleHeader(Source& source, const Song& song, uint32_t headerSize, Sample*& sample, Name& name) {
    SampleHeader header = ReadSampleHeader(source, headerSize, name);
    uint8_t loopType = 0;
    ClampLoop(header, loopType);
    if (header.length >= kMaxSampleLength) return LoadFailure::sampleTooLong;
    sample = AllocateSample(song, header, loopType);
    return sample == nullptr ? LoadFailure::overMemoryBudget : LoadFailure::none;
}

}  // namespace

// The file keeps all sample headers of an instrument first, then the data of
// its samples in the same order.
LoadFailure ReadSamples(Source& source, const Song& song, Instrument& instrument, uint32_t sampleCount,
                        uint32_t sampleHeaderSize) {
    for (uint32_t i = 0; i < sampleCount; ++i)
        if (LoadFailure failure = LoadSampleHeader(source, song, sampleHeaderSize, instrument.samples[i],
                                                   instrument.sampleNames[i]);
            failure != LoadFailure::none)
            return failure;
    for (uint32_t i = 0; i < sampleCount; ++i) ReadSampleData(source, *instrument.samples[i]);
    return LoadFailure::none;
}

}  // namespace modplayer
