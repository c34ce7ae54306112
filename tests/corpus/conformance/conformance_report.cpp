// Shows how our player compares with the reference players on the corpus.
// Without arguments: one line per module. With a module name: the loudness
// of the first 120 seconds in 2-second pieces, to find where the renderings
// part. A diagnostic, not a test.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "corpus.h"
#include "envelope_match.h"
#include "openmpt_render.h"
#include "player_render.h"
#include "report_main.h"
#include "position_match.h"
#include "xmp_render.h"

using namespace reference;

// The first 120 seconds are compared, and the pass length is followed for up to half an hour, the
// same span the conformance test uses.
static const RenderSpan kWholePass = {120ull * kSampleRate, true, 30ull * 60 * kSampleRate};
// Envelope windows run at 100 per second, as the time column's division by 100 shows.
static constexpr size_t kPieceWindows = 200;  // 2 s of envelope windows

// FirstPositionDifference returns the shorter list's length when the shared blocks agree, and that
// case reads as "equal"; otherwise the first differing block and both positions are shown.
static std::string PositionAgreement(const Rendering& ours, const Rendering& openmpt) {
    size_t first = FirstPositionDifference(ours.blockPositions, openmpt.blockPositions);
    if (first == std::min(ours.blockPositions.size(), openmpt.blockPositions.size())) return "equal";
    return "block " + std::to_string(first) + " ours " + PositionText(ours.blockPositions[first]) + " openmpt " +
           PositionText(openmpt.blockPositions[first]);
}

static void ReportModule(const CorpusModule& module, const std::vector<uint8_t>& bytes) {
    Rendering ours = RenderWithPlayer(bytes, kWholePass);
    Rendering openmpt = RenderWithOpenmpt(bytes, kWholePass);
    // All three players render the same span, so their pass frames and envelopes line up for
    // comparison.
    Rendering xmp = RenderWithXmp(bytes, kWholePass);
    std::printf("%-18s positions %-32s pass ours %9llu openmpt %9llu xmp %9llu  correlation ours %.4f xmp %.4f\n",
                module.name, PositionAgreement(ours, openmpt).c_str(), (unsigned long long)ours.passFrames,
                (unsigned long long)openmpt.passFrames, (unsigned long long)xmp.passFrames,
                BestAlignedCorrelation(openmpt.envelope, ours.envelope),
                BestAlignedCorrelation(openmpt.envelope, xmp.envelope));
}

static double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double value : values) sum += value;
    // An empty piece has a mean of 0 rather than dividing by zero.
    return values.empty() ? 0 : sum / double(values.size());
}

static std::vector<double> Piece(const std::vector<double>& envelope, size_t first) {
    size_t last = std::min(envelope.size(), first + kPieceWindows);
    // first is clamped to last, so a start past the end gives an empty piece instead of a reversed
    // range. Example: with 350 windows, first 200 gives windows 200 to 349, and first 400 gives
    // nothing.
    return {envelope.begin() + std::ptrdiff_t(std::min(first, last)), envelope.begin() + std::ptrdiff_t(last)};
}

static void ReportPieces(const std::vector<uint8_t>& bytes) {
    Rendering ours = RenderWithPlayer(bytes, kWholePass);
    Rendering openmpt = RenderWithOpenmpt(bytes, kWholePass);
    Rendering xmp = RenderWithXmp(bytes, kWholePass);
    std::printf("  time  openmpt-pos  corr-ours corr-xmp  rms-ours rms-openmpt rms-xmp\n");
    // Rows follow libopenmpt's envelope, one row per 200 windows.
    for (size_t first = 0; first < openmpt.envelope.size(); first += kPieceWindows) {
        // Converts the piece's first envelope window into a block index; blocks past libopenmpt's
        // list show position 0.
        size_t block = first * kEnvelopeFrames / kBlockFrames;
        uint32_t position = block < openmpt.blockPositions.size() ? openmpt.blockPositions[block] : 0;
        std::vector<double> reference = Piece(openmpt.envelope, first);
        std::printf("%6.1f  %-11s  %8.4f %8.4f  %8.1f %11.1f %7.1f\n", double(first) / 100,
                    PositionText(position).c_str(), BestAlignedCorrelation(reference, Piece(ours.envelope, first)),
                    BestAlignedCorrelation(reference, Piece(xmp.envelope, first)), Mean(Piece(ours.envelope, first)),
                    Mean(reference), Mean(Piece(xmp.envelope, first)));
    }
}

int main(int argc, char** argv) { return RunCorpusReport(argc, argv, ReportModule, ReportPieces); }
