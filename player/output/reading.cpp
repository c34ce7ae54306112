/*
 * Renders pulled frames straight into the caller's buffer. Read mixes the song a block at a time,
 * converts each chunk to 16-bit or float samples through the ConvertChunk overload that matches
 * the buffer, sums magnitudes for the levels, and records the song state for the getters.
 * SkipFrames mixes the same way but converts nothing.
 */
#include "output/reading.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mix/render.h"
#include "output/player_status.h"

namespace modplayer {

namespace {

constexpr float kFullScale = 32768.0f;

// The magnitudes of 16-bit samples, as the ring's levels count them.
struct LevelSums {
    uint64_t left = 0;
    uint64_t right = 0;
};

void ConvertChunk(ModPlayer& player, uint32_t frames, int16_t* out, LevelSums& sums) {
    uint32_t left = 0;
    uint32_t right = 0;
    ConvertMix(player.mix, frames, {OutputScale(player), player.settings.stereoSeparation}, out, left, right);
    sums.left += left;
    sums.right += right;
}

constexpr double kMixUnit = 16320;
constexpr double kUnity = 32768;

// The mix as floating point, before the rounding and clipping of 16-bit
// samples: 1.0 is full scale.
void ConvertMixToFloat(MixState& mix, uint32_t frames, const OutputGain& gain, float* out) {
    ApplySeparation(mix, frames, gain.separation);
    // At unity scale (32768), a mix value of 16320 * 32768 becomes 1.0.
    const double scale = double(gain.volume) / (kMixUnit * kUnity * kUnity);
    for (uint32_t i = 0; i < frames * 2; ++i) out[i] = static_cast<float>(double(mix.buffer[i]) * scale);
}

// Scaled to 16-bit units and capped at 32767, so float output reports the same levels as 16-bit
// output.
uint32_t Magnitude(float value) { return static_cast<uint32_t>(std::min(std::fabs(value) * kFullScale, 32767.0f)); }

void ConvertChunk(ModPlayer& player, uint32_t frames, float* out, LevelSums& sums) {
    ConvertMixToFloat(player.mix, frames, {OutputScale(player), player.settings.stereoSeparation}, out);
    for (uint32_t i = 0; i < 2 * frames; i += 2) {
        sums.left += Magnitude(out[i]);
        sums.right += Magnitude(out[i + 1]);
    }
}

// Block by block until the frames asked for are there or the song has
// ended; after its end the rest is silence.
template <class Sample>
std::size_t Read(ModPlayer& player, Sample* out, std::size_t frames) {
    std::size_t done = 0;
    std::size_t songFrames = 0;
    LevelSums sums;
    // The chunk in which the song ends is still converted in full, so done counts it whole while
    // songFrames counts only the frames mixed.
    while (done < frames && !player.play.songEnded) {
        const auto chunk = static_cast<uint32_t>(std::min<std::size_t>(frames - done, kBlockFrames));
        uint32_t milliseconds = 0;
        const uint32_t mixed = MixSong(player.play, player.mix, chunk, milliseconds);
        ConvertChunk(player, chunk, out + 2 * done, sums);
        songFrames += mixed;
        done += chunk;
    }
    // Silence fills the rest after the song's end; when frames is 0, nothing is written.
    std::fill(out + 2 * done, out + 2 * frames, Sample{0});
    player.reading.framesRead += songFrames;
    RecordSongState(player.play, player.reading.status, player.reading.framesRead);
    // Levels average over the frames rendered, not over the silence filled after them; when none
    // were rendered, they are 0.
    player.reading.status.levels.store(PackLevels(sums.left, sums.right, done), std::memory_order_release);
    return songFrames;
}

}  // namespace

std::size_t ReadFrames(ModPlayer& player, int16_t* out, std::size_t frames) { return Read(player, out, frames); }

std::size_t ReadFramesAsFloat(ModPlayer& player, float* out, std::size_t frames) { return Read(player, out, frames); }

uint64_t SkipFrames(ModPlayer& player, uint64_t frames) {
    uint64_t passed = 0;
    while (passed < frames && !player.play.songEnded) {
        const auto chunk = static_cast<uint32_t>(std::min<uint64_t>(frames - passed, kBlockFrames));
        uint32_t milliseconds = 0;
        const uint32_t mixed = MixSong(player.play, player.mix, chunk, milliseconds);
        passed += mixed;
        // A short mix means the song ended inside this chunk.
        if (mixed < chunk) break;
    }
    return passed;
}

}  // namespace modplayer
