// The same module rendered by this player and by two others, libxmp and
// libopenmpt, each set up alike: 48000 Hz, stereo 16-bit, linear
// interpolation, the song looping. Only the render loop is timed.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

struct TimedRender {
    bool loaded = false;
    uint64_t frames = 0;    // frames rendered; fewer than asked when the player stopped
    double cpuSeconds = 0;  // CPU time of this thread in the render loop
};

// Each renders up to `frames` frames, 1024 at a time, after loading the
// module outside the timed part.
TimedRender RenderOurs(const std::vector<uint8_t>& module, uint64_t frames);
TimedRender RenderXmp(const std::vector<uint8_t>& module, uint64_t frames);
TimedRender RenderOpenmpt(const std::vector<uint8_t>& module, uint64_t frames);

}  // namespace bench
