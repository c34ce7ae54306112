#include "play/modulators.h"

#include <cstdint>

#include "play/wrap32.h"

namespace modplayer {

const uint8_t kSineTable[32] = {0,   12,  25,  37,  49,  60,  71,  81,  90,  98,  106,
                               112, 117, 122, 125, 126, 127, 126, 125, 122, 117, 112,
                               106, 98,  90,  81,  71,  60,  49,  37,  25,  12};

namespace {

// The oscillator shapes over the positions 0..63, each -127..127.

int32_t SineShape(int32_t position) {
    const int32_t value = kSineTable[position & 31];
    return (position & 32) ? -value : value;
}

// A sawtooth falling in equal steps from 127 at position 0 to -127 at
// position 63: 127 - 254 x p / 63, truncated.
int32_t RampShape(int32_t position) {
    return 127 - 254 * position / 63;
}

int32_t SquareShape(int32_t position) {
    return position < 32 ? 127 : -127;
}

int32_t Shape(uint8_t waveform, int32_t position) {
    switch (waveform & 3) {
        case 0: return SineShape(position);
        case 1: return RampShape(position);
        default: return SquareShape(position);
    }
}

}  // namespace

// The offset belongs to the position before the advance, so a freshly reset
// sine oscillator starts at 0. The shift rounds toward minus infinity.
int32_t OscillatorStep(uint8_t& position, uint8_t speed, int8_t depth, uint8_t waveform) {
    const int32_t current = position & 63;
    const int32_t offset = (Shape(waveform, current) * depth) >> 5;
    position = static_cast<uint8_t>((current + speed) & 63);
    return offset;
}

void VibratoStep(Channel& channel) {
    const uint8_t waveform = channel.waveControl & 3;
    channel.periodOffset =
        OscillatorStep(channel.vibPos, channel.vibSpeed, channel.vibDepth, waveform) >> 1;
    channel.updateFlags |= kUpdatePeriod;
}

void TremoloStep(Channel& channel) {
    const uint8_t waveform = (channel.waveControl >> 4) & 3;
    channel.volumeOffset = OscillatorStep(channel.tremPos, channel.tremSpeed, channel.tremDepth, waveform);
    channel.updateFlags |= kUpdateVolume;
}

// Moves toward the target by the speed and stops exactly on it.
void TonePortaStep(Channel& channel) {
    channel.updateFlags |= kUpdatePeriod;
    const int64_t distance = static_cast<int64_t>(channel.period) - channel.portaTarget;
    const int32_t step = 4 * channel.tonePortaSpeed;
    if (distance > 0)
        channel.period = distance - step < 0 ? channel.portaTarget : channel.period - step;
    else
        channel.period = distance + step > 0 ? channel.portaTarget : channel.period + step;
}

// Audible for tremorOn + 1 ticks, silent for tremorOff + 1 ticks; the count
// runs on across rows.
void TremorStep(Channel& channel) {
    channel.updateFlags |= kUpdateVolume;
    if (channel.tremorCount > channel.tremorOn) channel.volumeOffset = Wrap32(-int64_t{channel.volume});
    if (channel.tremorCount > channel.tremorOn + channel.tremorOff)
        channel.tremorCount = 0;
    else
        channel.tremorCount += 1;
}

}  // namespace modplayer
