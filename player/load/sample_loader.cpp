// Sample headers: lengths and loop points turned into frames and made
// consistent, so the mixer never leaves the sample's data.
#include "load/sample_loader.h"

#include <algorithm>

#include "load/arena.h"
#include "load/loader.h"
#include "load/loader_steps.h"
#include "load/sample_decoding.h"
#include "load/source.h"
#include "play/player_state.h"

namespace modplayer {

namespace {

constexpr uint32_t kSampleHeaderBytes = 40;
constexpr uint32_t kMaxSampleLength = 1u << 22;  // frames

struct SampleHeader {
    uint32_t length, loopStart, loopLength;  // frames
    uint8_t volume, type, panning, packing;
    int8_t finetune, relativeNote;
};

// A header shorter than 40 bytes leaves the fields it does not cover zero.
SampleHeader ReadSampleHeader(uint32_t headerSize) {
    uint8_t raw[kSampleHeaderBytes] = {};
    moduleSource.read(raw, static_cast<int32_t>(headerSize));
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
Sample* AllocateSample(const SampleHeader& header, uint8_t loopType) {
    std::size_t values = static_cast<std::size_t>(header.length) + kSampleSpareValues;
    auto* sample = static_cast<Sample*>(AllocZeroed(sizeof(Sample) + values * sizeof(int16_t)));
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
LoadFailure LoadSampleHeader(uint32_t headerSize, Sample*& sample) {
    SampleHeader header = ReadSampleHeader(headerSize);
    uint8_t loopType = 0;
    ClampLoop(header, loopType);
    if (header.length >= kMaxSampleLength) return LoadFailure::sampleTooLong;
    sample = AllocateSample(header, loopType);
    return sample == nullptr ? LoadFailure::overMemoryBudget : LoadFailure::none;
}

}  // namespace

// The file keeps all sample headers of an instrument first, then the data of
// its samples in the same order.
LoadFailure ReadSamples(Instrument& instrument, uint32_t sampleCount, uint32_t sampleHeaderSize) {
    for (uint32_t i = 0; i < sampleCount; ++i)
        if (LoadFailure failure = LoadSampleHeader(sampleHeaderSize, instrument.samples[i]);
            failure != LoadFailure::none)
            return failure;
    for (uint32_t i = 0; i < sampleCount; ++i) ReadSampleData(*instrument.samples[i]);
    return LoadFailure::none;
}

}  // namespace modplayer
