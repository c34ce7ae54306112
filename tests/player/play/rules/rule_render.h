// Renders a small module with our player and with libopenmpt and reduces
// both to levels per tick, so that a playback rule can be held to
// libopenmpt's rendering of the same module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xm_writer.h"

namespace rules {

inline constexpr uint32_t kRate = 48000;
// At 50 BPM a tick lasts 2400 frames in both players, long enough to measure
// three windows in it after the volume ramps of a note start have settled.
inline constexpr uint16_t kBpm = 50;
inline constexpr uint32_t kTickFrames = 2400;
inline constexpr uint32_t kWindowsPerTick = 3;

// A looping square wave of 64 frames: the same loudness at any position.
// At full volume, centred, it is the unit of loudness (CalibrationModule).
inline xmw::SampleDef Square(uint8_t volume = 64, uint8_t panning = 128, int8_t amplitude = 100) {
    std::vector<int8_t> wave(64);
    for (int i = 0; i < 64; ++i) wave[i] = static_cast<int8_t>(i < 32 ? amplitude : -amplitude);
    xmw::SampleDef sample;
    sample.data = xmw::Delta8(wave);
    sample.loopLengthBytes = 64;
    sample.type = 1;
    sample.volume = volume;
    sample.panning = panning;
    return sample;
}

// Interleaved stereo frames of the first `ticks` ticks.
std::vector<int16_t> RenderOurs(const std::vector<uint8_t>& module, uint32_t ticks);
std::vector<int16_t> RenderOpenmpt(const std::vector<uint8_t>& module, uint32_t ticks);

// The loudness of one window, left and right, relative to a centred note at
// full volume in the same player (so 1.0 / 1.0 for that note).
// `frequency` is the pitch in Hz of the window's square wave, read from its
// rising zero crossings (0 when there are fewer than two).
struct Level {
    double left;
    double right;
    double frequency = 0;
};

// kWindowsPerTick levels for every tick: RMS over frames 300..1000,
// 1000..1700 and 1700..2400 of the tick.
std::vector<Level> WindowLevels(const std::vector<int16_t>& frames, bool openmpt);

// Empty when every window's loudness (left + right, each side relative to
// its own player's scale) agrees within `tolerance`, and, where `pan` is
// asked for and the window is not quiet, its stereo position too; otherwise
// a table of both renderings for the test's failure message.
// Which windows of a tick are compared, one bit per window. libopenmpt
// glides to a new volume or stereo position over much of a tick where we
// step to it, so by default only the last window of each tick, where both
// have arrived, is compared; a burst is heard in the first window only.
inline constexpr uint8_t kFirstWindow = 1;
inline constexpr uint8_t kLastWindow = 1 << (kWindowsPerTick - 1);

// Where `pitch` is asked for, the frequencies of windows that are not quiet
// must agree within `pitchTolerance` (a fraction of the frequency) as well.
struct Checks {
    uint8_t windows = kLastWindow;
    double tolerance = 0.03;
    bool pan = false;
    bool pitch = false;
    double pitchTolerance = 0.005;
};
std::string CompareLevels(const std::vector<Level>& ours, const std::vector<Level>& openmpt, const Checks& checks);

}  // namespace rules
