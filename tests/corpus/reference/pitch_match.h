// How closely the pitches of two renderings agree: the magnitude spectra of
// consecutive windows of their mid channels, correlated window by window. A
// wrong vibrato depth, arpeggio note or portamento speed moves or smears the
// partials of the notes concerned, which lowers the correlation of the
// windows they sound in, while the loudness may hardly change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace reference {

inline constexpr uint32_t kSpectrumFrames = 8192;  // 5.9 Hz per bin at 48000 Hz
inline constexpr uint32_t kSpectrumHop = kSpectrumFrames / 2;

struct PitchAgreement {
    size_t windows = 0;  // windows audible in both renderings
    double mean = 0;     // mean spectral correlation over those windows
    double low = 0;      // the correlation that 5 % of them fall below
};

// The spectrum of the window of kSpectrumFrames frames starting at `first`
// (Hann-weighted, magnitudes compressed by a square root), over the bins that
// carry the notes and their lower partials; empty when the window is silent
// or reaches beyond the signal.
std::vector<double> WindowSpectrum(const std::vector<int16_t>& mid, size_t first);

// Correlates the spectra of `other` with those of `reference`, window by
// window at the same times.
PitchAgreement ComparePitch(const std::vector<int16_t>& reference, const std::vector<int16_t>& other);

// The per-window correlations themselves, none for windows not audible in both.
std::vector<std::optional<double>> WindowCorrelations(const std::vector<int16_t>& reference,
                                                      const std::vector<int16_t>& other);

}  // namespace reference
