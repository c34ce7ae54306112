/*
 * Measures how well two envelopes match when one may lag the other. Each shift in the range gets a
 * Pearson correlation over just the windows where both vectors overlap, and the largest of these
 * is the result.
 */
#include "envelope_match.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace reference {

// Correlation of a[i] with b[i + shift] over every i where both exist.
static double ShiftedCorrelation(const std::vector<double>& a, const std::vector<double>& b, int shift) {
    // For shift 3 with 10 values in a and 8 in b, i runs from 0 to 4 and pairs a[i] with b[i + 3].
    // A negative shift starts i later instead.
    std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, -shift);
    std::ptrdiff_t last = std::min<std::ptrdiff_t>(std::ptrdiff_t(a.size()), std::ptrdiff_t(b.size()) - shift);
    std::ptrdiff_t count = last - first;
    // Fewer than two overlapping windows give no usable correlation, so the result is 0.
    if (count < 2) return 0;
    double sumA = 0, sumB = 0;
    for (std::ptrdiff_t i = first; i < last; ++i) {
        sumA += a[i];
        sumB += b[i + shift];
    }
    double meanA = sumA / double(count), meanB = sumB / double(count);
    double covariance = 0, varianceA = 0, varianceB = 0;
    for (std::ptrdiff_t i = first; i < last; ++i) {
        double da = a[i] - meanA, db = b[i + shift] - meanB;
        covariance += da * db;
        varianceA += da * da;
        varianceB += db * db;
    }
    if (varianceA <= 0 || varianceB <= 0) return 0;
    return covariance / std::sqrt(varianceA * varianceB);
}

double BestAlignedCorrelation(const std::vector<double>& a, const std::vector<double>& b, int maxShift) {
    // The search starts at -1, the lowest possible correlation. A negative maxShift runs no shifts
    // and returns -1.
    double best = -1;
    for (int shift = -maxShift; shift <= maxShift; ++shift) best = std::max(best, ShiftedCorrelation(a, b, shift));
    return best;
}

}  // namespace reference
