// Instrument headers: the fields the player uses, read in one piece into the
// Instrument record, then made safe for the envelope code.
#include "load/instrument_loader.h"

#include <cstddef>

#include "load/loader_steps.h"
#include "load/sample_loader.h"

namespace modplayer {

namespace {

// Up to and including the sample header size, read even for an instrument
// without samples, whose header may end before that field.
constexpr int32_t kInstrumentHeadBytes = 33;
// From the sample map to the fadeout.
constexpr int32_t kInstrumentBodyBytes = 208;
constexpr uint32_t kMaxSamples = 16;
constexpr uint32_t kMaxSampleHeaderBytes = 40;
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

// The header size decides where the sample headers start; a header shorter
// than what was read moves the position back.
LoadFailure ReadInstrument(Source& source, const Song& song, Instrument& instrument) {
    uint8_t head[kInstrumentHeadBytes] = {};
    ReadSource(source, head, kInstrumentHeadBytes);
    CopyName(instrument.name, head + 4, kNameBytes);
    uint32_t headerSize = ReadLe32(head);
    uint32_t sampleCount = head[27];
    uint32_t sampleHeaderSize = ReadLe32(head + 29);
    uint32_t bytesRead = kInstrumentHeadBytes;
    if (sampleCount != 0) {
        if (sampleCount > kMaxSamples || sampleHeaderSize > kMaxSampleHeaderBytes) return LoadFailure::badInstrument;
        ReadSource(source, instrument.sampleMap, kInstrumentBodyBytes);
        bytesRead += kInstrumentBodyBytes;
    }
    SourceSeek(source, headerSize - bytesRead, true);
    TidyInstrument(instrument);
    if (sampleCount == 0) return LoadFailure::none;
    return ReadSamples(source, song, instrument, sampleCount, sampleHeaderSize);
}

}  // namespace

LoadFailure ReadInstruments(Source& source, Song& song) {
    for (uint32_t i = 0; i < UsedInstruments(song); ++i)
        if (LoadFailure failure = ReadInstrument(source, song, song.instruments[i]); failure != LoadFailure::none)
            return failure;
    return LoadFailure::none;
}

}  // namespace modplayer
