#include "mix/render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mix/conversion_avx2.h"
#include "mix/mixer.h"
#include "play/sequencer.h"

namespace modplayer {

namespace {

// The mixer adds each voice's sample times 64 times its volume; a channel
// volume of 255 would be unity gain, so 64 x 255 is one output unit.
constexpr uint64_t kMixUnit = 16320;
constexpr uint64_t kMaxOutput = 32767;
// The least magnitude that rounds to kMaxOutput.
constexpr uint64_t kSaturation = kMixUnit * kMaxOutput - kMixUnit / 2;
constexpr uint32_t kFullSeparation = 100;

// Moves left and right towards their middle: (100 + s)% of a side and
// (100 - s)% of the other, halved.
void NarrowStereo(int64_t* mix, uint32_t frames, uint32_t separation) {
    const int64_t own = kFullSeparation + separation;
    const int64_t other = kFullSeparation - separation;
    for (uint32_t i = 0; i < 2 * frames; i += 2) {
        const int64_t left = mix[i];
        const int64_t right = mix[i + 1];
        mix[i] = (left * own + right * other) / (2 * kFullSeparation);
        mix[i + 1] = (right * own + left * other) / (2 * kFullSeparation);
    }
}

}  // namespace

void ApplySeparation(MixState& mix, uint32_t frames, uint32_t separation) {
    if (separation < kFullSeparation) NarrowStereo(mix.buffer, frames, separation);
}

uint32_t MixSong(PlayState& play, MixState& mix, uint32_t frames, uint32_t& milliseconds) {
    frames = std::min(frames, kBlockFrames);
    std::fill(mix.buffer, mix.buffer + 2 * frames, 0);
    if (play.song == nullptr || play.songEnded) return 0;
    uint32_t filled = 0;
    while (filled < frames) {
        if (play.samplesLeft == 0) {
            if (!AdvanceTick(play)) {
                play.songEnded = true;
                break;
            }
            // Read after the tick so a tempo change on it sets its own length.
            // No BPM a module can hold makes it 0; the guard keeps a broken
            // value from stalling the loop.
            play.samplesLeft = static_cast<int32_t>(std::max<uint32_t>(play.samplesPerTick, 1));
        }
        const uint32_t piece = std::min<uint32_t>(frames - filled, static_cast<uint32_t>(play.samplesLeft));
        MixVoices(mix, play.voices, 2 * play.song->channelCount, filled, piece);
        milliseconds += static_cast<uint32_t>(uint64_t{piece} * 1000 / play.sampleRate);
        play.samplesLeft -= static_cast<int32_t>(piece);
        filled += piece;
    }
    return filled;
}

// Free of branches: the signs of the mix values come in no order a branch
// predictor could follow.
int16_t ConvertSample(int64_t mixValue, uint32_t volume) {
    const uint64_t negative = static_cast<uint64_t>(mixValue >> 63);  // all ones or 0
    const uint64_t magnitude = (static_cast<uint64_t>(mixValue) ^ negative) - negative;
    // Halves round up: (m + 8160) div 16320 = m div 16320, plus 1 when the
    // rest is 8160 or more. From kSaturation on the quotient is 32767 or
    // more, so capping the magnitude there saturates, and the rounded sum
    // then stays below 2^29, where a 32-bit division suffices.
    const auto rounded = static_cast<uint32_t>(std::min(magnitude, kSaturation) + kMixUnit / 2);
    const uint32_t q = rounded / static_cast<uint32_t>(kMixUnit);
    // Below unity volume the product stays within 32767; above it, it clips.
    const auto v = static_cast<uint32_t>(std::min<uint64_t>((uint64_t{q} * volume) >> 15, kMaxOutput));
    const auto sign = static_cast<uint32_t>(negative);
    return static_cast<int16_t>((v ^ sign) - sign);
}

void ConvertMix(MixState& mix, uint32_t frames, const OutputGain& gain, int16_t* out, uint32_t& leftSum,
                uint32_t& rightSum) {
    ApplySeparation(mix, frames, gain.separation);
    if (frames == kBlockFrames && mix.settings.vectorLoops &&
        ConvertBlockAvx2(mix.buffer, out, gain.volume, leftSum, rightSum))
        return;
    for (uint32_t i = 0; i < frames * 2; i += 2) {
        out[i] = ConvertSample(mix.buffer[i], gain.volume);
        out[i + 1] = ConvertSample(mix.buffer[i + 1], gain.volume);
        leftSum += static_cast<uint32_t>(std::abs(out[i]));
        rightSum += static_cast<uint32_t>(std::abs(out[i + 1]));
    }
}

}  // namespace modplayer
