#include "pitch_track.h"

namespace reference {

namespace {

// Both players ramp a new note in, and ours fades the old one out beside it,
// over a few hundred frames at most.
constexpr uint32_t kRampFrames = 192;
constexpr uint32_t kTailFrames = 32;

// Upward zero crossings in [first, last), each placed between its two frames
// by linear interpolation.
std::vector<double> UpwardCrossings(const std::vector<int16_t>& mid, size_t first, size_t last) {
    std::vector<double> crossings;
    for (size_t i = first + 1; i < last; ++i) {
        const double before = mid[i - 1], after = mid[i];
        if (before < 0 && after >= 0) crossings.push_back(double(i - 1) + -before / (after - before));
    }
    return crossings;
}

}  // namespace

std::vector<std::optional<double>> PitchTrack(const std::vector<int16_t>& mid, uint32_t tickFrames) {
    std::vector<std::optional<double>> track;
    for (size_t start = 0; start + tickFrames <= mid.size(); start += tickFrames) {
        const std::vector<double> crossings = UpwardCrossings(mid, start + kRampFrames,
                                                              start + tickFrames - kTailFrames);
        if (crossings.size() < 3) {
            track.push_back(std::nullopt);
            continue;
        }
        const double cycles = double(crossings.size() - 1);
        track.push_back(cycles * 48000.0 / (crossings.back() - crossings.front()));
    }
    return track;
}

}  // namespace reference
