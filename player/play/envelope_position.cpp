#include "play/envelope_position.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace modplayer {

void SetVolumeEnvelopePosition(Channel& channel, const Instrument& instrument, uint16_t position) {
    // The point count is stored as read; only 12 points exist.
    const EnvelopePoint* points = instrument.volumeEnvelope;
    int count = std::min<int>(instrument.volumePointCount, std::size(instrument.volumeEnvelope));
    if (count == 0) return;

    int segment = 0;
    while (segment < count - 1 && position > points[segment + 1].time) ++segment;
    if (segment == count - 1) {
        channel.runs.volEnvDone = 1;
        channel.envVolume = points[count - 1].level;
        return;
    }

    const EnvelopePoint& from = points[segment];
    const EnvelopePoint& to = points[segment + 1];
    // Levels and times are not validated, so the products are taken in 64
    // bits and kept modulo 2^32 like the envelope's own arithmetic.
    int64_t slope = 0;
    if (to.time != from.time)
        slope = (int64_t{to.level} - from.level) * 65536 / (int64_t{to.time} - from.time);
    channel.runs.volEnvDone = 0;
    channel.runs.volEnvTick = position;
    channel.runs.volEnvSlope = static_cast<int32_t>(slope);
    channel.volEnvValue =
        static_cast<int32_t>(int64_t{from.level} * 65536 + (int64_t{position} - from.time) * channel.runs.volEnvSlope);
    channel.envVolume = channel.volEnvValue >> 16;
    channel.runs.volEnvPoint = segment + 1;
}

}  // namespace modplayer
