// Shows how the two reference players agree with each other on every corpus
// module: one-pass lengths, per-block positions over the first 120 seconds
// and the correlation of their loudness envelopes. A diagnostic, not a test.
#include <cstdio>
#include <string>

#include "corpus.h"
#include "envelope_match.h"
#include "openmpt_render.h"
#include "position_match.h"
#include "xmp_render.h"

using namespace reference;

// Positions and envelope cover the first 120 s, while the pass itself is rendered whole up to a
// 30-minute cap, so passFrames is the full length of one pass.
static const RenderSpan kWholePass = {120ull * kSampleRate, true, 30ull * 60 * kSampleRate};

static std::string PositionAgreement(const Rendering& openmpt, const Rendering& xmp) {
    size_t first = FirstPositionDifference(openmpt.blockPositions, xmp.blockPositions);
    size_t common = std::min(openmpt.blockPositions.size(), xmp.blockPositions.size());
    // Records where the shorter is a prefix of the longer count as equal over the shared length,
    // even when one pass runs longer.
    if (first == common) return "equal over " + std::to_string(common) + " blocks";
    // Here first is below common, so both indexes are in range.
    return "differ from block " + std::to_string(first) + " (openmpt " + PositionText(openmpt.blockPositions[first]) +
           ", xmp " + PositionText(xmp.blockPositions[first]) + ")";
}

static void ReportModule(const std::string& corpusDir, const CorpusModule& module) {
    std::vector<uint8_t> bytes = ReadModuleFile(corpusDir + "/" + module.relativePath);
    if (bytes.empty()) {
        std::printf("%-18s missing\n", module.name);
        return;
    }
    // libopenmpt renders with its default linear interpolation.
    Rendering openmpt = RenderWithOpenmpt(bytes, kWholePass);
    Rendering xmp = RenderWithXmp(bytes, kWholePass);
    if (!openmpt.loaded || !xmp.loaded) {
        std::printf("%-18s not loaded (openmpt %d, xmp %d)\n", module.name, openmpt.loaded, xmp.loaded);
        return;
    }
    // The second column is filled in when OrderListNamesMissingPattern holds for the module's
    // bytes. The correlation allows the envelopes to be shifted by up to kMaxAlignmentWindows.
    std::printf("%-18s %s pass openmpt %9llu xmp %9llu (%s)  positions %s  correlation %.4f\n", module.name,
                OrderListNamesMissingPattern(bytes) ? "missing-pattern" : "               ",
                (unsigned long long)openmpt.passFrames, (unsigned long long)xmp.passFrames,
                openmpt.passFrames == xmp.passFrames ? "equal" : "differ", PositionAgreement(openmpt, xmp).c_str(),
                BestAlignedCorrelation(openmpt.envelope, xmp.envelope));
}

int main(int argc, char** argv) {
    // An optional first argument replaces the built-in corpus directory.
    std::string corpusDir = argc > 1 ? argv[1] : MODPLAYER_CORPUS_DIR;
    std::printf("libopenmpt %s, libxmp %s, corpus %s\n", OpenmptVersion().c_str(), XmpVersion().c_str(),
                corpusDir.c_str());
    for (const CorpusModule& module : CorpusModules()) ReportModule(corpusDir, module);
}
