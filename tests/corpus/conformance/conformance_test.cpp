// Plays every corpus module with our player and with the two reference
// players and holds our rendering of the first 120 seconds to theirs: the song
// position after every block, the length of one pass, how closely the
// loudness follows libopenmpt's and how closely the pitches do. Every module holds against libopenmpt
// 0.6.9 and libxmp 4.5.0, the versions each run prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus.h"
#include "envelope_match.h"
#include "openmpt_render.h"
#include "pitch_match.h"
#include "player_render.h"
#include "position_match.h"
#include "xmp_render.h"

using namespace reference;

namespace reference {
void PrintTo(const CorpusModule& module, std::ostream* out) { *out << module.relativePath; }
}  // namespace reference

namespace {

constexpr uint64_t kWindowFrames = 120ull * kSampleRate;
// Every corpus song ends its pass within a few minutes; a rendering that has
// not ended after half an hour is not going to.
constexpr RenderSpan kWholePass = {kWindowFrames, true, 30ull * 60 * kSampleRate};
// libxmp's pass length is needed only where libopenmpt's does not apply.
constexpr RenderSpan kWindowOnly = {kWindowFrames, false, kWindowFrames};
// Our loudness may follow libopenmpt's a little less closely than libxmp's does.
constexpr double kCorrelationTolerance = 0.02;
// Our spectra may follow libopenmpt's a little less closely than libxmp's do,
// on average and in the windows where they agree least.
constexpr double kPitchMeanTolerance = 0.005;
constexpr double kPitchLowTolerance = 0.02;

enum class Check { Positions, PassLength, Correlation, Pitch };

// Where a rule of our player makes it differ from the references on a
// module, the check is not held; the entry says where and why.
struct KnownDifference {
    const char* module;
    Check check;
    const char* reason;
};

const std::vector<KnownDifference> kKnownDifferences = {};

const KnownDifference* FindKnownDifference(const std::string& module, Check check) {
    for (const KnownDifference& difference : kKnownDifferences)
        if (module == difference.module && check == difference.check) return &difference;
    return nullptr;
}

struct Renderings {
    Rendering ours, openmpt, xmp;
    bool missingPattern;  // the order list names a pattern the file lacks
};

Renderings RenderAll(const std::vector<uint8_t>& bytes) {
    Renderings renderings;
    renderings.missingPattern = OrderListNamesMissingPattern(bytes);
    renderings.ours = RenderWithPlayer(bytes, kWholePass);
    renderings.openmpt = RenderWithOpenmpt(bytes, kWholePass);
    renderings.xmp = RenderWithXmp(bytes, renderings.missingPattern ? kWholePass : kWindowOnly);
    return renderings;
}

// Empty when the positions agree, else where they first part.
std::string PositionMismatch(const Rendering& ours, const Rendering& openmpt) {
    size_t block = FirstPositionDifference(ours.blockPositions, openmpt.blockPositions);
    if (block == std::min(ours.blockPositions.size(), openmpt.blockPositions.size())) return {};
    return "block " + std::to_string(block) + ": ours " + PositionText(ours.blockPositions[block]) + ", libopenmpt " +
           PositionText(openmpt.blockPositions[block]);
}

// Holds one check, or, for a known difference, only reports it and insists
// that the difference is still there.
void Hold(const std::string& module, Check check, bool holds, const std::string& detail) {
    if (const KnownDifference* known = FindKnownDifference(module, check)) {
        std::printf("known difference on %s: %s (%s)\n", module.c_str(), detail.c_str(), known->reason);
        if (holds) ADD_FAILURE() << "the known difference on " << module << " is gone; drop its entry";
        return;
    }
    if (!holds) ADD_FAILURE() << module << ": " << detail;
}

class Conformance : public testing::TestWithParam<CorpusModule> {};

TEST_P(Conformance, PlaysLikeTheReferencePlayers) {
    if (!std::filesystem::is_directory(MODPLAYER_CORPUS_DIR)) GTEST_SKIP() << "corpus not unpacked";
    const CorpusModule& module = GetParam();
    std::vector<uint8_t> bytes = ReadModuleFile(std::string(MODPLAYER_CORPUS_DIR) + "/" + module.relativePath);
    ASSERT_FALSE(bytes.empty()) << module.relativePath;
    std::printf("references: libopenmpt %s, libxmp %s\n", OpenmptVersion().c_str(), XmpVersion().c_str());

    Renderings r = RenderAll(bytes);
    ASSERT_TRUE(r.ours.loaded && r.openmpt.loaded && r.xmp.loaded);
    ASSERT_TRUE(r.ours.passEnded) << "our pass has not ended after " << r.ours.renderedFrames << " frames";
    ASSERT_TRUE(r.openmpt.passEnded);

    std::string mismatch = PositionMismatch(r.ours, r.openmpt);
    Hold(module.name, Check::Positions, mismatch.empty(), "positions differ from " + mismatch);

    const Rendering& lengthReference = r.missingPattern ? r.xmp : r.openmpt;
    const char* lengthReferenceName = r.missingPattern ? "libxmp" : "libopenmpt";
    Hold(module.name, Check::PassLength, r.ours.passFrames == lengthReference.passFrames,
         "one pass lasts " + std::to_string(r.ours.passFrames) + " frames, " + lengthReferenceName + "'s " +
             std::to_string(lengthReference.passFrames));

    double ourCorrelation = BestAlignedCorrelation(r.openmpt.envelope, r.ours.envelope);
    double xmpCorrelation = BestAlignedCorrelation(r.openmpt.envelope, r.xmp.envelope);
    Hold(module.name, Check::Correlation, ourCorrelation >= xmpCorrelation - kCorrelationTolerance,
         "envelope correlation with libopenmpt " + std::to_string(ourCorrelation) + ", libxmp's " +
             std::to_string(xmpCorrelation));

    PitchAgreement ourPitch = ComparePitch(r.openmpt.mid, r.ours.mid);
    PitchAgreement xmpPitch = ComparePitch(r.openmpt.mid, r.xmp.mid);
    Hold(module.name, Check::Pitch,
         ourPitch.mean >= xmpPitch.mean - kPitchMeanTolerance && ourPitch.low >= xmpPitch.low - kPitchLowTolerance,
         "spectral correlation with libopenmpt mean " + std::to_string(ourPitch.mean) + " low " +
             std::to_string(ourPitch.low) + ", libxmp's mean " + std::to_string(xmpPitch.mean) + " low " +
             std::to_string(xmpPitch.low));

    std::printf(
        "%s: positions %s over %zu blocks, pass %llu frames (%s %llu), correlation %.4f (libxmp %.4f), "
        "pitch mean %.4f low %.4f (libxmp %.4f %.4f)\n",
        module.name, mismatch.empty() ? "equal" : ("differ at " + mismatch).c_str(),
        std::min(r.ours.blockPositions.size(), r.openmpt.blockPositions.size()), (unsigned long long)r.ours.passFrames,
        lengthReferenceName, (unsigned long long)lengthReference.passFrames, ourCorrelation, xmpCorrelation,
        ourPitch.mean, ourPitch.low, xmpPitch.mean, xmpPitch.low);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Conformance, testing::ValuesIn(CorpusModules().begin(), CorpusModules().end()),
                         [](const testing::TestParamInfo<CorpusModule>& info) { return std::string(info.param.name); });

}  // namespace
