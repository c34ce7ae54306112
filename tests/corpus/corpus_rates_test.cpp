// Every corpus module at rates from 8000 to 192000 Hz: one pass renders
// exactly the frames its duration says, and (in the sanitizer build, where a
// pass is cut to its first 20 seconds) without an overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corpus.h"
#include "modplayer.h"
#include "player_fixtures.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(MODPLAYER_SANITIZED)
// In sanitized builds each module stops after 20 s of audio, so the duration check only runs for
// songs whose pass is shorter than that.
constexpr uint64_t kSecondsRendered = 20;
#else
// Otherwise the cap is an hour; a song whose pass runs longer is never compared with its duration.
constexpr uint64_t kSecondsRendered = 3600;
#endif

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parameter is the output sample rate in Hz.
class CorpusRates : public testing::TestWithParam<uint32_t> {};

TEST_P(CorpusRates, OnePassLastsItsDuration) {
    const std::vector<fs::path> modules = reference::FindXmFiles(MODPLAYER_CORPUS_DIR);
    if (modules.empty()) GTEST_SKIP() << "no corpus under " << MODPLAYER_CORPUS_DIR;
    const uint32_t rate = GetParam();
    const ModSettings settings = fixtures::SettingsWith([rate](ModSettings& s) { s.sampleRate = rate; });
    std::vector<int16_t> frames(2 * 4096);
    for (const fs::path& path : modules) {
        SCOPED_TRACE(path.filename().string());
        const std::vector<uint8_t> bytes = ReadFile(path);
        // Each module gets a fresh player at the rate under test.
        fixtures::PlayerPtr player = fixtures::NewPlayer(&settings);
        ASSERT_EQ(ModPlayerLoad(player.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory), MOD_OK);
        const int64_t duration = ModPlayerDurationFrames(player.get());
        ASSERT_GT(duration, 0);
        // The cap in frames, for example 20 s at 192000 Hz is 3840000 frames.
        const uint64_t limit = kSecondsRendered * rate;
        uint64_t rendered = 0;
        size_t got;
        while (rendered < limit && (got = ModPlayerRead(player.get(), frames.data(), 4096)) > 0) rendered += got;
        // Reaching the limit means the pass was cut short. Only a pass that ended on its own, with
        // a read returning 0, is compared with ModPlayerDurationFrames.
        if (rendered < limit) {
            EXPECT_EQ(static_cast<int64_t>(rendered), duration);
        }
    }
}

// Test names carry the rate, such as a suffix of 44100.
INSTANTIATE_TEST_SUITE_P(Rates, CorpusRates, testing::Values(8000, 22050, 44100, 96000, 192000),
                         [](const testing::TestParamInfo<uint32_t>& info) { return std::to_string(info.param); });

}  // namespace
