// Our nearest and cubic interpolations against libopenmpt's nearest and
// 4-tap ones, on the first minute of every corpus module: the spectra of our
// rendering follow libopenmpt's at least as closely as libxmp's nearest and
// spline renderings do, less a little.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus.h"
#include "modplayer.h"
#include "openmpt_render.h"
#include "pitch_match.h"
#include "player_render.h"
#include "xmp_render.h"

using namespace reference;

namespace reference {
// Found by argument-dependent lookup, this lets gtest print a failing parameter through the module
// printer instead of dumping its raw bytes.
void PrintTo(const CorpusModule& module, std::ostream* out);  // conformance_test.cpp
}  // namespace reference

namespace {

constexpr RenderSpan kFirstMinute = {60ull * kSampleRate, false, 60ull * kSampleRate};
// Ours may fall short of libxmp's mean correlation by at most this much: against a libxmp mean of
// 0.95, 0.94 passes and 0.93 fails.
constexpr double kTolerance = 0.01;

struct Mode {
    const char* name;
    Interpolation reference;
    int32_t ours;  // MOD_INTERP_
};

// Each pair hands the same kind of interpolation to libopenmpt and libxmp, and our player its
// matching constant, so all three renderings are alike.
const Mode kModes[] = {{"nearest", Interpolation::nearest, MOD_INTERP_NEAREST},
                       {"cubic", Interpolation::cubic, MOD_INTERP_CUBIC}};

class InterpolationConformance : public testing::TestWithParam<CorpusModule> {};

TEST_P(InterpolationConformance, SpectraFollowLibopenmptsMatchingMode) {
    // A missing corpus directory skips the test rather than failing it.
    if (!std::filesystem::is_directory(MODPLAYER_CORPUS_DIR)) GTEST_SKIP() << "corpus not unpacked";
    const CorpusModule& module = GetParam();
    const std::vector<uint8_t> bytes = ReadModuleFile(std::string(MODPLAYER_CORPUS_DIR) + "/" + module.relativePath);
    ASSERT_FALSE(bytes.empty()) << module.relativePath;
    for (const Mode& mode : kModes) {
        const Rendering openmpt = RenderWithOpenmpt(bytes, kFirstMinute, mode.reference);
        const Rendering xmp = RenderWithXmp(bytes, kFirstMinute, mode.reference);
        const Rendering ours = RenderWithPlayer(bytes, kFirstMinute, mode.ours);
        // An assertion failure here ends the loop, so a load failure in the first mode leaves the
        // second unrendered.
        ASSERT_TRUE(ours.loaded && openmpt.loaded && xmp.loaded);
        // libopenmpt's mid signal is the reference in both comparisons; only their means are
        // weighed below.
        const PitchAgreement ourAgreement = ComparePitch(openmpt.mid, ours.mid);
        const PitchAgreement xmpAgreement = ComparePitch(openmpt.mid, xmp.mid);
        std::printf("%s %s: spectral correlation with libopenmpt %.4f (libxmp %.4f)\n", module.name, mode.name,
                    ourAgreement.mean, xmpAgreement.mean);
        // EXPECT rather than ASSERT, so a shortfall in one mode still lets the other run.
        EXPECT_GE(ourAgreement.mean, xmpAgreement.mean - kTolerance) << mode.name;
    }
}

// Each corpus module becomes its own test named after the module, so the names must be unique and
// usable as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Corpus, InterpolationConformance,
                         testing::ValuesIn(CorpusModules().begin(), CorpusModules().end()),
                         [](const testing::TestParamInfo<CorpusModule>& info) { return std::string(info.param.name); });

}  // namespace
