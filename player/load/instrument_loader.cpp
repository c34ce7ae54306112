// Instrument headers: the fields the player uses, read in one piece into the
// Instrument record, then made safe for the envelope code.
#include "load/instrument_loader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "load/loader_steps.h"
#include "load/sample_loader.h"

namespace modplayer {

namespace {

// Up to and including the sample header size: what an instrument without
// samples needs.
constexpr uint32_t kInstrumentHeadBytes = 33;
// From the sample map to the fadeout.
constexpr uint32_t kInstrumentBodyBytes = 208;
// What a header size of 0 stands for: the size the format's own tracker
// writes.
constexpr uint32_t kUsualHeaderBytes = 263;
constexpr uint8_t kMaxEnvelopePoints = 12;

static_assert(sizeof(Instrument) - offsetof(Instrument, sampleMap) == kInstrumentBodyBytes);

// Keeps every envelope look-up inside the 12 stored points: a sustain or loop
// point the envelope does not have switches that feature off.
void ClampEnvelope(uint8_t& pointCount, uint8_t& flags, uint8_t sustain, uint8_t loopStart, uint8_t loopEnd) {
    if (pointCount > kMaxEnvelopePoints) pointCount = kMaxEnvelopePoints;
    if (pointCount < 2) {
        flags = 0;
        return;
    }
    if (sustain >= pointCount) flags &= static_cast<uint8_t>(~xm::envelopeSustain);
    if (loopStart >= pointCount || loopEnd >= pointCount) flags &= static_cast<uint8_t>(~xm::envelopeLoop);
}

void TidyInstrument(Instrument& instrument) {
    instrument.fadeout = static_cast<uint16_t>(instrument.fadeout * 2);
    ClampEnvelope(instrument.volumePointCount, instrument.volumeEnvelopeFlags, instrument.volumeSustainPoint,
                  instrument.volumeLoopStart, instrument.volumeLoopEnd);
    ClampEnvelope(instrument.panningPointCount, instrument.panningEnvelopeFlags, instrument.panningSustainPoint,
                  instrument.panningLoopStart, instrument.panningLoopEnd);
}

// The header size says where the sample headers start, and the header
// holds only the fields it has room for: those past it stay zero, and a size
// of 0 stands for the usual one (as libopenmpt reads them). An instrument
// with samples whose header is too short for its fields is a repair.
LoadFailure ReadInstrument(Source& source, const Song& song, uint32_t number, Repairs& repairs) {
    Instrument& instrument = song.instruments[number];
    const uint32_t start = source.position;
    uint8_t head[kInstrumentHeadBytes] = {};
    ReadSource(source, head, kInstrumentHeadBytes);
    const uint32_t storedSize = ReadLe32(head);
    const uint32_t headerSize = storedSize == 0 ? kUsualHeaderBytes : storedSize;
    if (headerSize < kInstrumentHeadBytes) std::memset(head + headerSize, 0, kInstrumentHeadBytes - headerSize);
    CopyName(instrument.name, head + 4, kNameBytes);
    const uint32_t sampleCount = head[27];
    if (sampleCount != 0) {
        if (storedSize < kInstrumentHeadBytes + kInstrumentBodyBytes)
            NoteRepair(repairs, RepairKind::instrumentHeader, number, storedSize);
        const uint32_t bodyBytes = std::min(headerSize - std::min(headerSize, kInstrumentHeadBytes),
                                            kInstrumentBodyBytes);
        ReadSource(source, instrument.sampleMap, static_cast<int32_t>(bodyBytes));
    }
    MoveTo(source, uint64_t{start} + headerSize);
    TidyInstrument(instrument);
    if (sampleCount == 0) return LoadFailure::none;
    return ReadSamples(source, song, number, sampleCount, ReadLe32(head + 29), repairs);
}

}  // namespace

LoadFailure ReadInstruments(Source& source, Song& song, Repairs& repairs) {
    for (uint32_t i = 0; i < UsedInstruments(song); ++i)
        if (LoadFailure failure = ReadInstrument(source, song, i, repairs); failure != LoadFailure::none)
            return failure;
    return LoadFailure::none;
}

}  // namespace modplayer
