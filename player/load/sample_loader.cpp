// Sample headers: lengths and loop points turned into frames and made
// consistent, so the mixer never leaves the sample's data.
#include "load/sample_loader.h"

#include <algorithm>

#include "load/loader_steps.h"
#include "load/sample_decoding.h"

namespace modplayer {

namespace {

constexpr uint32_t kSampleHeaderBytes = 40;
constexpr uint32_t kMaxSamples = 16;
constexpr uint32_t kMaxSampleLength = (1u << 22) - 1;  // frames
// libopenmpt cuts only samples longer than this to the data the file holds;
// shorter ones keep their length, the missing frames silent.
constexpr uint32_t kCutAtEndOfFileAbove = 1u << 18;  // frames
constexpr uint32_t kDeltaTableBytes = 16;

struct SampleHeader {
    uint32_t length, loopStart, loopLength;  // frames
    uint8_t volume, type, panning, packing;
    int8_t finetune, relativeNote;
    uint32_t bytesAfterFrames;  // stored data past the frames kept, skipped
};

// Every sample header is read as the 40 bytes of its fields, whatever size
// the instrument gives them, as the format's own tracker and libopenmpt read
// them. Lengths in the file are bytes; 16-bit data has half as many frames,
// and the last byte of an odd byte length is not read.
SampleHeader ReadSampleHeader(Source& source, Name& name) {
    uint8_t raw[kSampleHeaderBytes] = {};
    ReadSource(source, raw, kSampleHeaderBytes);
    CopyName(name, raw + 18, kNameBytes);
    SampleHeader header{};
    const uint32_t frameShift = (raw[14] & xm::kSixteenBitSample) ? 1 : 0;
    header.length = ReadLe32(raw) >> frameShift;
    header.loopStart = ReadLe32(raw + 4) >> frameShift;
    header.loopLength = ReadLe32(raw + 8) >> frameShift;
    header.volume = raw[12];
    header.finetune = static_cast<int8_t>(raw[13]);
    header.type = raw[14];
    header.panning = raw[15];
    header.relativeNote = static_cast<int8_t>(raw[16]);
    header.packing = raw[17];
    return header;
}

// Where a repair was made: instrument and sample, from 0.
struct SampleSite {
    uint32_t instrument, sample;
};

bool IsPacked(const SampleHeader& header) { return header.packing == xm::kFourBitPackingMark; }

// The bytes the file stores for `frames` frames of the sample.
uint32_t StoredBytes(const SampleHeader& header, uint32_t frames) {
    if (IsPacked(header)) return kDeltaTableBytes + (frames + 1) / 2;
    return (header.type & xm::kSixteenBitSample) ? frames * 2 : frames;
}

// The frames that `bytes` of stored data hold, the last one perhaps in part.
uint32_t FramesIn(const SampleHeader& header, uint32_t bytes) {
    if (IsPacked(header)) return bytes < kDeltaTableBytes ? 0 : (bytes - kDeltaTableBytes) * 2;
    return (header.type & xm::kSixteenBitSample) ? (bytes + 1) / 2 : bytes;
}

// A long sample whose data runs past the end of the file is cut to the data
// there is, and one too long to keep is cut to the longest the player keeps,
// the rest of its data skipped.
void CutLength(Source& source, SampleHeader& header, const SampleSite& where, Repairs& repairs) {
    if (header.length > kCutAtEndOfFileAbove) {
        const uint32_t stored = StoredBytes(header, header.length);
        const uint32_t frames = std::min(header.length, FramesIn(header, BytesHeld(source, stored)));
        if (frames < header.length)
            NoteRepair(repairs, RepairKind::pastEndOfFile, where.instrument, header.length - frames, where.sample);
        header.length = frames;
    }
    if (header.length > kMaxSampleLength) {
        NoteRepair(repairs, RepairKind::sampleTooLong, where.instrument, header.length, where.sample);
        header.bytesAfterFrames = StoredBytes(header, header.length) - StoredBytes(header, kMaxSampleLength);
        header.length = kMaxSampleLength;
    }
}

// Keeps the loop inside the sample; a loop of no frames is no loop.
uint8_t ClampLoop(SampleHeader& header, const SampleSite& where, Repairs& repairs) {
    uint8_t loopType = header.type & xm::kLoopTypeMask;
    const uint64_t loopEnd = uint64_t{header.loopStart} + header.loopLength;
    if (loopType != xm::noLoop && header.loopLength != 0 && header.length != 0 && loopEnd > header.length)
        NoteRepair(repairs, RepairKind::loopOutside, where.instrument,
                   static_cast<uint32_t>(std::min<uint64_t>(loopEnd - header.length, UINT32_MAX)), where.sample);
    header.loopStart = std::min(header.loopStart, header.length);
    header.loopLength = std::min(header.loopLength, header.length - header.loopStart);
    if (loopType == xm::noLoop || header.loopLength == 0) {
        header.loopStart = 0;
        header.loopLength = header.length;
        loopType = xm::noLoop;
    }
    return loopType;
}

// Header and frames share one block.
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

// The sample's length and loop made safe, its block allocated and its data
// read, just before the data of the next sample.
LoadFailure LoadSample(Source& source, const Song& song, SampleHeader& header, Sample*& sample, const SampleSite& where,
                       Repairs& repairs) {
    CutLength(source, header, where, repairs);
    const uint8_t loopType = ClampLoop(header, where, repairs);
    sample = AllocateSample(song, header, loopType);
    if (sample == nullptr) return LoadFailure::overMemoryBudget;
    ReadSampleData(source, *sample);
    MoveTo(source, uint64_t{source.position} + header.bytesAfterFrames);
    return LoadFailure::none;
}

}  // namespace

// The file keeps all sample headers of an instrument first, then the data of
// its samples in the same order. Samples beyond 16 are read past, as
// libopenmpt reads past those beyond its own limit.
LoadFailure ReadSamples(Source& source, const Song& song, uint32_t number, uint32_t sampleCount,
                        uint32_t sampleHeaderSize, Repairs& repairs) {
    Instrument& instrument = song.instruments[number];
    if (sampleHeaderSize != kSampleHeaderBytes)
        NoteRepair(repairs, RepairKind::sampleHeaderSize, number, sampleHeaderSize);
    if (sampleCount > kMaxSamples) NoteRepair(repairs, RepairKind::extraSamples, number, sampleCount);
    SampleHeader headers[kMaxSamples];
    uint64_t extraBytes = 0;
    for (uint32_t i = 0; i < sampleCount; ++i) {
        Name unkept;
        const SampleHeader header = ReadSampleHeader(source, i < kMaxSamples ? instrument.sampleNames[i] : unkept);
        if (i < kMaxSamples)
            headers[i] = header;
        else
            extraBytes += StoredBytes(header, header.length);
    }
    for (uint32_t i = 0; i < std::min(sampleCount, kMaxSamples); ++i) {
        const SampleSite where{number, i};
        if (LoadFailure failure = LoadSample(source, song, headers[i], instrument.samples[i], where, repairs);
            failure != LoadFailure::none)
            return failure;
    }
    MoveTo(source, source.position + extraBytes);
    return LoadFailure::none;
}

}  // namespace modplayer
