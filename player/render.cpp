#include "render.h"

#include <algorithm>
#include <cstdlib>

#include "mixer.h"
#include "player_state.h"
#include "sequencer.h"
#include "song.h"

namespace modplayer {

std::atomic<bool> songEnded;

namespace {

// The mixer adds each voice's sample times 64 times its volume; a channel
// volume of 255 would be unity gain, so 64 x 255 is one output unit.
constexpr uint64_t kMixUnit = 16320;
constexpr uint64_t kMaxOutput = 32767;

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

int16_t ConvertSample(int64_t mixValue, uint32_t volume) {
    const uint64_t magnitude = mixValue < 0 ? 0 - static_cast<uint64_t>(mixValue) : static_cast<uint64_t>(mixValue);
    uint64_t q = magnitude / kMixUnit;
    if (magnitude % kMixUnit >= kMixUnit / 2) q += 1;
    q = std::min(q, kMaxOutput);
    const auto v = static_cast<int32_t>((q * volume) >> 15);
    return static_cast<int16_t>(mixValue < 0 ? -v : v);
}

void ConvertAndRecordLevels() {
    const uint32_t volume = outputVolume.load(std::memory_order_relaxed);
    int16_t* out = RingBuffer + static_cast<std::size_t>(renderBlock) * kBlockFrames * 2;
    uint32_t leftSum = 0;
    uint32_t rightSum = 0;
    for (uint32_t i = 0; i < kBlockFrames * 2; i += 2) {
        out[i] = ConvertSample(MixBuffer[i], volume);
        out[i + 1] = ConvertSample(MixBuffer[i + 1], volume);
        leftSum += static_cast<uint32_t>(std::abs(out[i]));
        rightSum += static_cast<uint32_t>(std::abs(out[i + 1]));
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
