/*
 * Measures pitch agreement between two mid-channel signals through their spectra. Each window of
 * kSpectrumFrames frames is Hann-weighted, passed through an in-place FFT and reduced to
 * square-rooted magnitudes over the 40 to 8000 Hz bins. WindowCorrelations steps through both
 * signals by kSpectrumHop at the same offsets and correlates spectra that match up, giving none
 * for windows that are silent or incomplete in either signal. ComparePitch condenses those results
 * into a window count, a mean and a low quantile.
 */
#include "pitch_match.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace reference {

namespace {

// Partials from the lowest bass notes up to where the interpolation of the
// players starts to differ more than their pitches do.
constexpr double kLowestHz = 40, kHighestHz = 8000;
// 5.859375 Hz per bin, so the spectrum uses bins 6 up to, but not including, 1365.
constexpr double kBinHz = 48000.0 / kSpectrumFrames;
constexpr size_t kFirstBin = size_t(kLowestHz / kBinHz), kLastBin = size_t(kHighestHz / kBinHz);
// Below this RMS (about -60 dB of full scale) a window counts as silent.
constexpr double kSilentRms = 32;
constexpr double kLowQuantile = 0.05;

using Complex = std::complex<double>;

// In-place radix-2 FFT; the size is a power of two.
void Transform(std::vector<Complex>& values) {
    const size_t n = values.size();
    // Bit-reversal permutation: j follows i with its bits reversed, which lets the butterflies
    // that follow work in place.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(values[i], values[j]);
    }
    // Butterfly stages of doubling length; within each group the odd half is multiplied by
    // successive powers of e^(-2πi/length).
    for (size_t length = 2; length <= n; length <<= 1) {
        const Complex unit = std::polar(1.0, -2 * std::numbers::pi / double(length));
        for (size_t start = 0; start < n; start += length) {
            Complex turn = 1;
            for (size_t k = 0; k < length / 2; ++k) {
                const Complex even = values[start + k], odd = values[start + k + length / 2] * turn;
                values[start + k] = even + odd;
                values[start + k + length / 2] = even - odd;
                turn *= unit;
            }
        }
    }
}

const std::vector<double>& HannWindow() {
    // Built once, on first use. Dividing by the full size makes the weights start at 0 and reach 1
    // exactly at the middle.
    static const std::vector<double> weights = [] {
        std::vector<double> w(kSpectrumFrames);
        for (size_t i = 0; i < w.size(); ++i)
            w[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(w.size()));
        return w;
    }();
    return weights;
}

// Both vectors must be the same non-empty length. Any two non-empty spectra from WindowSpectrum
// meet this, since they cover the same fixed bin range.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double meanA = 0, meanB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= double(a.size());
    meanB /= double(b.size());
    double covariance = 0, varianceA = 0, varianceB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double da = a[i] - meanA, db = b[i] - meanB;
        covariance += da * db;
        varianceA += da * da;
        varianceB += db * db;
    }
    if (varianceA <= 0 || varianceB <= 0) return 0;
    return covariance / std::sqrt(varianceA * varianceB);
}

}  // namespace

std::vector<double> WindowSpectrum(const std::vector<int16_t>& mid, size_t first) {
    // A window that would run past the end of the signal gives an empty spectrum, which callers
    // treat the same as silence.
    if (first + kSpectrumFrames > mid.size()) return {};
    double squares = 0;
    for (size_t i = 0; i < kSpectrumFrames; ++i) squares += double(mid[first + i]) * mid[first + i];
    // RMS under 32 counts as silent; a window held at amplitude 31 throughout returns empty.
    if (std::sqrt(squares / kSpectrumFrames) < kSilentRms) return {};
    const std::vector<double>& hann = HannWindow();
    std::vector<Complex> values(kSpectrumFrames);
    for (size_t i = 0; i < kSpectrumFrames; ++i) values[i] = double(mid[first + i]) * hann[i];
    Transform(values);
    std::vector<double> spectrum;
    spectrum.reserve(kLastBin - kFirstBin);
    // std::abs gives each bin's magnitude, and the square root narrows the range between strong
    // and weak partials.
    for (size_t bin = kFirstBin; bin < kLastBin; ++bin) spectrum.push_back(std::sqrt(std::abs(values[bin])));
    return spectrum;
}

std::vector<std::optional<double>> WindowCorrelations(const std::vector<int16_t>& reference,
                                                      const std::vector<int16_t>& other) {
    std::vector<std::optional<double>> correlations;
    // Windows are placed along the reference's length. Where `other` is shorter, its spectra come
    // back empty and those windows are none.
    for (size_t first = 0; first + kSpectrumFrames <= reference.size(); first += kSpectrumHop) {
        std::vector<double> a = WindowSpectrum(reference, first);
        std::vector<double> b = WindowSpectrum(other, first);
        if (a.empty() || b.empty())
            correlations.push_back(std::nullopt);
        else
            correlations.push_back(Correlation(a, b));
    }
    return correlations;
}

PitchAgreement ComparePitch(const std::vector<int16_t>& reference, const std::vector<int16_t>& other) {
    std::vector<double> audible;
    for (const std::optional<double>& correlation : WindowCorrelations(reference, other))
        if (correlation) audible.push_back(*correlation);
    PitchAgreement agreement;
    agreement.windows = audible.size();
    if (audible.empty()) return agreement;
    double sum = 0;
    for (double correlation : audible) sum += correlation;
    agreement.mean = sum / double(audible.size());
    std::sort(audible.begin(), audible.end());
    // With 101 audible windows the index is 5, the sixth lowest value; with one window it is that
    // window's value.
    agreement.low = audible[size_t(kLowQuantile * double(audible.size() - 1))];
    return agreement;
}

}  // namespace reference
