// Sample data: stored as deltas (8-bit, 16-bit, or 4-bit indexes into a delta
// table) and decoded once into 16-bit frames, with the value after the loop
// end set for the mixer's interpolation.
#include "load/sample_decoding.h"

#include <algorithm>
#include <cstring>

#include "load/loader_steps.h"

namespace modplayer {

namespace {

constexpr int32_t kDeltaTableBytes = 16;
constexpr uint32_t kPackedChunkBytes = 1024;

int16_t Widen(uint8_t value) { return static_cast<int16_t>(static_cast<int8_t>(value) * 256); }

// Each byte holds two 4-bit indexes into a table of signed 8-bit deltas, low
// nibble first. An odd length decodes one frame more, into the first spare
// value.
void DecodeFourBitPacked(Source& source, Sample& sample) {
    uint8_t deltas[kDeltaTableBytes] = {};
    ReadSource(source, deltas, kDeltaTableBytes);
    uint32_t bytesLeft = (sample.length + 1) / 2;
    uint32_t frame = 0;
    uint8_t level = 0;
    uint8_t chunk[kPackedChunkBytes];
    while (bytesLeft > 0) {
        uint32_t count = std::min(bytesLeft, kPackedChunkBytes);
        std::memset(chunk, 0, count);
        ReadSource(source, chunk, static_cast<int32_t>(count));
        for (uint32_t i = 0; i < count; ++i) {
            level = static_cast<uint8_t>(level + deltas[chunk[i] & 0x0F]);
            sample.data()[frame++] = Widen(level);
            level = static_cast<uint8_t>(level + deltas[chunk[i] >> 4]);
            sample.data()[frame++] = Widen(level);
        }
        bytesLeft -= count;
    }
}

// The bytes are read into the front of the frame storage, summed there, and
// widened from the last one backwards so no byte is overwritten before use.
void DecodeEightBitDeltas(Source& source, Sample& sample) {
    auto* bytes = reinterpret_cast<uint8_t*>(sample.data());
    ReadSource(source, bytes, static_cast<int32_t>(sample.length));
    uint8_t level = 0;
    for (uint32_t i = 0; i < sample.length; ++i) bytes[i] = level = static_cast<uint8_t>(level + bytes[i]);
    for (uint32_t i = sample.length; i-- > 0;) sample.data()[i] = Widen(bytes[i]);
}

void DecodeSixteenBitDeltas(Source& source, Sample& sample) {
    ReadSource(source, sample.data(), static_cast<int32_t>(sample.length * 2));
    uint16_t level = 0;
    for (uint32_t i = 0; i < sample.length; ++i) {
        level = static_cast<uint16_t>(level + static_cast<uint16_t>(sample.data()[i]));
        sample.data()[i] = static_cast<int16_t>(level);
    }
}

// The mixer interpolates the last frame of a loop towards the frame that
// follows it in play order. The cubic interpolation reads one frame
// further; where that frame is a spare value, it continues the loop too.
void FixLoopEnd(Sample& sample) {
    const uint32_t loopEnd = sample.loopStart + sample.loopLength;
    int16_t* data = sample.data();
    const bool secondIsSpare = loopEnd == sample.length && sample.loopLength >= 2;
    if (sample.loopType == xm::pingPongLoop) {
        data[loopEnd] = data[loopEnd - 1];
        if (secondIsSpare) data[loopEnd + 1] = data[loopEnd - 2];
    } else if (sample.loopType == xm::forwardLoop) {
        data[loopEnd] = data[sample.loopStart];
        if (secondIsSpare) data[loopEnd + 1] = data[sample.loopStart + 1];
    }
}

}  // namespace

void ReadSampleData(Source& source, Sample& sample) {
    if (sample.packing == xm::kFourBitPackingMark)
        DecodeFourBitPacked(source, sample);
    else if (sample.is16Bit)
        DecodeSixteenBitDeltas(source, sample);
    else
        DecodeEightBitDeltas(source, sample);
    FixLoopEnd(sample);
}

}  // namespace modplayer
