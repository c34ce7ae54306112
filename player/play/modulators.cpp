#include "play/modulators.h"

#include <algorithm>
#include <cstdint>

#include "play/note_period.h"
#include "song/wrap32.h"

namespace modplayer {

const uint8_t kHalfSineTable[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
                                    255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// The vibrato's period offset at a position of its 64-position cycle: the
// shape (0..255) times the depth over 32, added to the period in the first
// half of the cycle (the pitch goes down first) and taken off in the second.
// The ramp rises through the first half and climbs back from its lowest
// point through the second; the square stays at full depth.
int32_t VibratoOffset(uint8_t position, int32_t depth, uint8_t waveform) {
    const int32_t index = position & 31;
    const bool secondHalf = (position & 32) != 0;
    int32_t shape = 255;
    if ((waveform & 3) == 0) shape = kHalfSineTable[index];
    if ((waveform & 3) == 1) shape = secondHalf ? 255 - 8 * index : 8 * index;
    const int32_t amount = (shape * depth) >> 5;
    return secondHalf ? -amount : amount;
}

void VibratoStep(Channel& channel) {
    channel.vibrato.standingOffset = VibratoOffset(channel.vibrato.position & 63, channel.vibrato.depth,
                                                   channel.vibrato.control & 3);
    channel.periodOffset = channel.vibrato.standingOffset;
    channel.updateFlags |= kUpdatePeriod;
    channel.vibrato.position = static_cast<uint8_t>((channel.vibrato.position + channel.vibrato.speed) & 63);
}

// The tremolo's swing away from the volume at a position: a half sine, a ramp
// or a square of 0..255 in each half of the cycle. The ramp takes its
// direction from the vibrato's position (test: Tremolo RampFollowsTheVibratoPosition).
int32_t TremoloSwing(uint8_t waveform, int32_t position, int32_t vibratoPosition) {
    const int32_t index = position & 31;
    switch (waveform) {
        case 0: return kHalfSineTable[index];
        case 1: return (vibratoPosition & 63) >= 32 ? 255 - index * 8 : index * 8;
        default: return 255;
    }
}

// Louder in the first half of the cycle, quieter in the second, the result
// held within 0..64; the offset stays until the next step.
void TremoloStep(Channel& channel) {
    const int32_t position = channel.tremolo.position & 63;
    const int32_t swing = TremoloSwing(channel.tremolo.control & 3, position, channel.vibrato.position) *
                              channel.tremolo.depth >>
                          6;
    // Taken in 64 bits: the channel volume may hold any word here (test:
    // HostileModule TremoloEndsOnAVolumeAtItsEnd).
    const int64_t volume = channel.volume;
    const int64_t sounding = std::clamp<int64_t>(volume + (position < 32 ? swing : -swing), 0, 64);
    channel.tremolo.volumeOffset = Wrap32(sounding - volume);
    channel.tremolo.position = static_cast<uint8_t>((position + channel.tremolo.speed) & 63);
    channel.updateFlags |= kUpdateVolume;
}

// Moves toward the target by the speed and stops exactly on it; without a
// target it does nothing. With glissando the slide sounds on the semitone
// nearest its period while the period itself slides on smoothly.
void TonePortaStep(const Song& song, Channel& channel) {
    if (channel.portamento.target == 0) return;
    channel.updateFlags |= kUpdatePeriod;
    const int64_t target = channel.portamento.target;
    const int64_t step = 4 * int64_t{channel.portamento.toneSpeed};
    if (channel.period > target && !channel.portamento.raisesPeriod) {
        const int64_t period = channel.period - step;
        channel.period = static_cast<int32_t>(period > target ? period : target);
        if (period <= target) channel.portamento.raisesPeriod = 1;
    } else {
        const int64_t period = channel.period + step;
        channel.period = static_cast<int32_t>(period < target ? period : target);
    }
    GlissandoHold(song, channel);
}

void GlissandoHold(const Song& song, Channel& channel) {
    if (!channel.portamento.glissando) return;
    channel.periodOffset = NearestNotePeriod(song, channel.period, channel.finetune) - channel.period;
    channel.updateFlags |= kUpdatePeriod;
}

// Counts down the ticks of the phase; when a phase is over the other begins,
// x + 1 ticks sounding and y + 1 silent, read from the memory as it switches.
// The silence of an off phase stays until the volume is set (test: Tremor
// CountsDownAfterTheRowTickAndItsSilenceStays).
void TremorStep(Channel& channel) {
    constexpr uint8_t kSounding = 0x80;
    uint8_t phase = channel.tremor.count & kSounding;
    int32_t left = (channel.tremor.count & 0x7F) - 1;
    if (left < 0) {
        phase ^= kSounding;
        left = phase ? channel.tremor.onTicks : channel.tremor.offTicks;
    }
    channel.tremor.count = static_cast<uint8_t>(phase | left);
    channel.tremor.silenced = phase ? 0 : 1;
    channel.updateFlags |= kUpdateVolume;
}

}  // namespace modplayer
