// Integer sound synthesis for the tune's instruments.
//
// Everything here is integer or fixed-point arithmetic so that the generated
// samples are the same bytes on every compiler and machine.
#pragma once

#include <cstdint>
#include <vector>

namespace assets {

// Sine of a phase given as a fraction of a turn in 32 bits; result in
// -32767..32767.
int32_t Sine(uint32_t phase);

// 2^(-t / halfLife) in Q16 (65536 at t = 0).
int32_t Decay(uint32_t t, uint32_t halfLife);

// Phase increment per sample, in 32-bit turns, of a tone of `milliHertz`
// sampled at `rate` Hz.
uint32_t PhaseStep(int64_t milliHertz, int64_t rate);

// White noise from a fixed seed: the same sequence on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    int32_t Next();  // -32768..32767
private:
    uint32_t state_;
};

// One-pole low-pass filter in Q16: `coefficient` 65536 passes everything.
class OnePole {
public:
    explicit OnePole(int32_t coefficient) : coefficient_(coefficient) {}
    int32_t LowPass(int32_t x);
    int32_t HighPass(int32_t x) { return x - LowPass(x); }

private:
    int32_t coefficient_;
    int64_t state_ = 0;
};

// One period of `length` samples made of harmonics 1..amplitudes.size(), each
// a sine with the given amplitude (any scale) and a phase in 32-bit turns.
std::vector<int64_t> AdditiveCycle(int length, const std::vector<int64_t>& amplitudes,
                                   const std::vector<uint32_t>& phases);

// Scales `signal` so that its largest magnitude becomes `peak` (1..127) and
// rounds to signed 8-bit frames.
std::vector<int8_t> Normalize8(const std::vector<int64_t>& signal, int peak);

// Fades the last `frames` frames of `signal` linearly to 0.
void FadeOutTail(std::vector<int64_t>& signal, std::size_t frames);

}  // namespace assets
