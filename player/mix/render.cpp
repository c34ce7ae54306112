#include "mix/render.h"

#include <algorithm>
#include <cstdlib>

#include "mix/conversion_avx2.h"
#include "mix/mixer.h"
#include "play/player_state.h"
#include "play/sequencer.h"
#include "play/song.h"

namespace modplayer {

namespace {

// The mixer adds each voice's sample times 64 times its volume; a channel
// volume of 255 would be unity gain, so 64 x 255 is one output unit.
constexpr uint64_t kMixUnit = 16320;
constexpr uint64_t kMaxOutput = 32767;
// The least magnitude that rounds to kMaxOutput.
constexpr uint64_t kSaturation = kMixUnit * kMaxOutput - kMixUnit / 2;

// Advances the song through `kBlockFrames` frames, mixing piece by piece
// between tick boundaries. Returns the frames filled before the song ended.
uint32_t MixSong() {
    uint32_t filled = 0;
    while (filled < kBlockFrames) {
        if (song.samplesLeft == 0) {
            if (!AdvanceTick()) {
                songEnded = true;
                break;
            }
            // Read after the tick so a tempo change on it sets its own length.
            // No BPM a module can hold makes it 0; the guard keeps a broken
            // value from stalling the loop.
            song.samplesLeft = static_cast<int32_t>(std::max<uint32_t>(song.samplesPerTick, 1));
        }
        const uint32_t piece = std::min<uint32_t>(kBlockFrames - filled, static_cast<uint32_t>(song.samplesLeft));
        MixVoices(filled, piece);
        // Each piece drops its remainder, so the clock runs a little slow.
        BlockInfo.timeMs.fetch_add(piece * 20 / 960, std::memory_order_relaxed);
        song.samplesLeft -= static_cast<int32_t>(piece);
        filled += piece;
    }
    return filled;
}

uint32_t PackPosition() {
    return (static_cast<uint32_t>(song.order) << 16) | (static_cast<uint32_t>(song.row) & 0xFFFF);
}

}  // namespace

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
    const auto v = static_cast<uint32_t>((uint64_t{q} * volume) >> 15);
    const auto sign = static_cast<uint32_t>(negative);
    return static_cast<int16_t>((v ^ sign) - sign);
}

void ConvertAndRecordLevels() {
    const uint32_t volume = outputVolume.load(std::memory_order_relaxed);
    int16_t* out = RingBuffer + static_cast<std::size_t>(renderBlock) * kBlockFrames * 2;
    uint32_t leftSum = 0;
    uint32_t rightSum = 0;
    if (!ConvertBlockAvx2(MixBuffer, out, volume, leftSum, rightSum)) {
        for (uint32_t i = 0; i < kBlockFrames * 2; i += 2) {
            out[i] = ConvertSample(MixBuffer[i], volume);
            out[i + 1] = ConvertSample(MixBuffer[i + 1], volume);
            leftSum += static_cast<uint32_t>(std::abs(out[i]));
            rightSum += static_cast<uint32_t>(std::abs(out[i + 1]));
        }
    }
    renderBlock = (renderBlock + 1) % kRingBlocks;
    BlockInfo.entries[renderBlock].levels = ((leftSum / kBlockFrames) << 16) | (rightSum / kBlockFrames);
}

uint32_t RenderBlock() {
    std::fill(std::begin(MixBuffer), std::end(MixBuffer), 0);
    uint32_t songFrames = kBlockFrames;
    if (songEnded) {
        // After the end the device plays silence until it reaches the end
        // of the song's sound, instead of what the ring held before.
        songFrames = 0;
        BlockInfo.entries[renderBlock].songPosition = PackPosition();
    } else if (!paused.load(std::memory_order_relaxed)) {
        songFrames = MixSong();
        BlockInfo.entries[renderBlock].songPosition = PackPosition();
    }
    ConvertAndRecordLevels();
    return songFrames;
}

}  // namespace modplayer
