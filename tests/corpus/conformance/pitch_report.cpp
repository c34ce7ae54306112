// Shows how closely the pitches of our player and of libxmp follow
// libopenmpt's on the corpus. Without arguments: one line per module, the
// mean spectral correlation and its low 5 % mark for both. With a module
// name: the same in 2-second pieces, to find where the pitches part. A
// diagnostic, not a test.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "corpus.h"
#include "openmpt_render.h"
#include "pitch_match.h"
#include "player_render.h"
#include "report_main.h"
#include "xmp_render.h"

using namespace reference;

static const RenderSpan kWholePass = {120ull * kSampleRate, true, 30ull * 60 * kSampleRate};
static constexpr size_t kPieceWindows = 2 * kSampleRate / kSpectrumHop;

static void ReportModule(const CorpusModule& module, const std::vector<uint8_t>& bytes) {
    Rendering ours = RenderWithPlayer(bytes, kWholePass);
    Rendering openmpt = RenderWithOpenmpt(bytes, kWholePass);
    Rendering xmp = RenderWithXmp(bytes, kWholePass);
    PitchAgreement ourPitch = ComparePitch(openmpt.mid, ours.mid);
    PitchAgreement xmpPitch = ComparePitch(openmpt.mid, xmp.mid);
    std::printf("%-18s windows %4zu  pitch ours mean %.4f low %.4f   xmp mean %.4f low %.4f\n", module.name,
                ourPitch.windows, ourPitch.mean, ourPitch.low, xmpPitch.mean, xmpPitch.low);
}

// Mean of the audible windows among [first, first + kPieceWindows).
static double PieceMean(const std::vector<std::optional<double>>& correlations, size_t first) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = first; i < std::min(correlations.size(), first + kPieceWindows); ++i)
        if (correlations[i]) {
            sum += *correlations[i];
            ++count;
        }
    return count == 0 ? 0 : sum / double(count);
}

static void ReportPieces(const std::vector<uint8_t>& bytes) {
    Rendering ours = RenderWithPlayer(bytes, kWholePass);
    Rendering openmpt = RenderWithOpenmpt(bytes, kWholePass);
    Rendering xmp = RenderWithXmp(bytes, kWholePass);
    std::vector<std::optional<double>> ourWindows = WindowCorrelations(openmpt.mid, ours.mid);
    std::vector<std::optional<double>> xmpWindows = WindowCorrelations(openmpt.mid, xmp.mid);
    std::printf("  time  pitch-ours pitch-xmp\n");
    for (size_t first = 0; first < ourWindows.size(); first += kPieceWindows)
        std::printf("%6.1f  %10.4f %9.4f\n", double(first * kSpectrumHop) / kSampleRate, PieceMean(ourWindows, first),
                    PieceMean(xmpWindows, first));
}

int main(int argc, char** argv) { return RunCorpusReport(argc, argv, ReportModule, ReportPieces); }
