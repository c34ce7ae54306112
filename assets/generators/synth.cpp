/*
 * Integer building blocks for the instruments: oscillators advance a 32-bit phase by PhaseStep and
 * read Sine, levels multiply by Decay's Q16 gain then shift right 16, and int64 signals end as
 * 8-bit frames through Normalize8.
 */
#include "synth.h"

#include <algorithm>

namespace assets {

namespace {

constexpr int64_t kOne30 = int64_t{1} << 30;

// sin(pi/2 * x) for x in [0, 1] given in Q16; Taylor series to x^9 with Q30
// coefficients, accurate to about 1e-6.
int64_t QuarterSineQ30(int64_t x) {
    static constexpr int64_t coefficients[] = {
        172272,      // (pi/2)^9 / 9!
        -5026995,    // -(pi/2)^7 / 7!
        85569306,    // (pi/2)^5 / 5!
        -693598668,  // -(pi/2)^3 / 3!
        1686629713,  // pi/2
    };
    // Horner's scheme in x squared keeps products within 64 bits; the last multiply by x supplies
    // the odd powers.
    int64_t x2 = (x * x) >> 16;
    int64_t poly = 0;
    for (int64_t c : coefficients) poly = c + ((poly * x2) >> 16);
    return (poly * x) >> 16;
}

}  // namespace

int32_t Sine(uint32_t phase) {
    uint32_t quadrant = phase >> 30;
    // Bits 14..29 give the position in the quarter turn in Q16; odd quadrants mirror it, so
    // 0x40000000 reaches x = 65536, the peak.
    int64_t x = (phase >> 14) & 0xFFFF;
    if (quadrant & 1) x = 65536 - x;
    int64_t value = (QuarterSineQ30(x) * 32767 + (kOne30 >> 1)) >> 30;
    value = std::min<int64_t>(value, 32767);
    return static_cast<int32_t>(quadrant & 2 ? -value : value);
}

int32_t Decay(uint32_t t, uint32_t halfLife) {
    uint32_t halvings = t / halfLife;
    if (halvings >= 31) return 0;
    int64_t fraction = (static_cast<int64_t>(t % halfLife) << 16) / halfLife;
    // e^(-y) with y = fraction * ln 2 in Q30, by its Taylor series.
    int64_t y = (fraction * 744261118) >> 16;  // ln 2 in Q30
    int64_t term = kOne30, sum = kOne30;
    for (int n = 1; n <= 7; ++n) {
        // Term n becomes (-y)^n / n!.
        term = -((term * y) >> 30) / n;
        sum += term;
    }
    // Example: t = halfLife gives 65536 >> 1 = 32768.
    return static_cast<int32_t>((sum >> 14) >> halvings);
}

uint32_t PhaseStep(int64_t milliHertz, int64_t rate) {
    // Example: 1000 Hz at 8000 Hz gives 2^32 / 8, an eighth of a turn per sample.
    return static_cast<uint32_t>((milliHertz << 32) / (rate * 1000));
}

int32_t Noise::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<int32_t>(state_ >> 16) - 32768;
}

int32_t OnePole::LowPass(int32_t x) {
    // The Q16 state moves coefficient/65536 of the way to the input.
    state_ += (((static_cast<int64_t>(x) << 16) - state_) * coefficient_) >> 16;
    return static_cast<int32_t>(state_ >> 16);
}

std::vector<int64_t> AdditiveCycle(int length, const std::vector<int64_t>& amplitudes,
                                   const std::vector<uint32_t>& phases) {
    std::vector<int64_t> cycle(length, 0);
    for (std::size_t h = 0; h < amplitudes.size(); ++h) {
        uint64_t harmonic = h + 1;
        uint32_t offset = h < phases.size() ? phases[h] : 0;
        for (int n = 0; n < length; ++n) {
            // The modulo keeps the shift within 64 bits; length 32, harmonic 2, n 5 gives 10/32
            // turn.
            uint64_t turn = ((harmonic * n) % length << 32) / length;
            cycle[n] += amplitudes[h] * Sine(static_cast<uint32_t>(turn) + offset);
        }
    }
    return cycle;
}

std::vector<int8_t> Normalize8(const std::vector<int64_t>& signal, int peak) {
    // Starting at 1 avoids dividing by zero on an all-zero signal.
    int64_t largest = 1;
    for (int64_t v : signal) largest = std::max(largest, v < 0 ? -v : v);
    std::vector<int8_t> frames;
    frames.reserve(signal.size());
    for (int64_t v : signal) {
        int64_t scaled = v * peak * 2;
        // Half away from zero: largest 1000, v 500, peak 127 gives 128000 / 2000 = 64.
        int64_t rounded = (scaled + (scaled < 0 ? -largest : largest)) / (2 * largest);
        frames.push_back(static_cast<int8_t>(std::clamp<int64_t>(rounded, -127, 127)));
    }
    return frames;
}

void FadeOutTail(std::vector<int64_t>& signal, std::size_t frames) {
    frames = std::min(frames, signal.size());
    std::size_t start = signal.size() - frames;
    for (std::size_t i = 0; i < frames; ++i)
        signal[start + i] = signal[start + i] * static_cast<int64_t>(frames - i) / static_cast<int64_t>(frames);
}

}  // namespace assets
