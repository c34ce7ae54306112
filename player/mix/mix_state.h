// The mixer's state for one player: how it mixes, and the buffers it mixes
// into.
#pragma once

#include <atomic>
#include <cstdint>

namespace modplayer {

// Frames mixed at a time: the renderer works in pieces of at most a block.
inline constexpr uint32_t kBlockFrames = 1024;

enum class Interpolation : uint8_t {
    nearest,  // the sample as it is, each frame held until the next
    linear,   // between a frame and the next
    cubic,    // a spline through four frames
};

struct MixSettings {
    Interpolation interpolation;
    // Frames a change of level takes, so it does not click: 128 at 48000 Hz,
    // the same time at other rates.
    uint16_t rampFrames;
    // The AVX2 loops run (only where the processor has them; they give the
    // plain loops' sound exactly).
    bool vectorLoops;
};

struct MixState {
    MixSettings settings;
    // Channels left out of the mix (bit c for channel c); their voices keep
    // playing, into `unheard`, so they are where they should be when heard
    // again.
    std::atomic<uint64_t> mutedChannels;
    // Interleaved left/right accumulators of one block. Wider than the 16-bit
    // output by far, so the sum of all voices never wraps; the conversion
    // saturates it.
    int64_t buffer[kBlockFrames * 2];
    int64_t unheard[kBlockFrames * 2];
};

// The settings for `sampleRate` frames per second and `interpolation`, with
// the vector loops wherever the processor has them.
MixSettings MakeMixSettings(uint32_t sampleRate, Interpolation interpolation);

}  // namespace modplayer
