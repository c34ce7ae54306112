// The AVX2 loops of the mixer and the renderer against the plain loops: the
// same modules rendered both ways give the same blocks, the same levels and
// the same positions. On a processor without AVX2 both renders take the
// plain loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corpus.h"
#include "modplayer.h"
#include "output/mod_player.h"
#include "player_fixtures.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> ModulesToRender() {
    std::vector<fs::path> modules{MODPLAYER_DEMO_TUNE};
    for (const fs::path& path : reference::FindXmFiles(MODPLAYER_CORPUS_DIR)) modules.push_back(path);
    return modules;
}

std::string ModuleName(const testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Blocks, levels and positions of the first 20 seconds at a volume that
// scales the output (5 steps below unity), where the conversion rounds most.
std::vector<int16_t> Render(const std::vector<uint8_t>& bytes, bool vectorLoops, int interpolation) {
    const ModSettings settings = fixtures::SettingsWith([&](ModSettings& s) { s.interpolation = interpolation; });
    fixtures::PlayerPtr player = fixtures::NewPlayer(&settings);
    std::vector<int16_t> rendered;
    if (ModPlayerLoad(player.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory) != MOD_OK)
        return rendered;
    player->mix.settings.vectorLoops = player->mix.settings.vectorLoops && vectorLoops;
    ModPlayerSetVolume(player.get(), 20);
    int16_t block[MOD_BLOCK_FRAMES * 2];
    for (int i = 0; i < 940 && ModPlayerRead(player.get(), block, MOD_BLOCK_FRAMES) != 0; ++i) {
        rendered.insert(rendered.end(), std::begin(block), std::end(block));
        ModStatus status{};
        ModPlayerGetStatus(player.get(), &status);
        rendered.insert(rendered.end(), {static_cast<int16_t>(status.levels[0]), static_cast<int16_t>(status.levels[1]),
                                         static_cast<int16_t>(status.order), static_cast<int16_t>(status.row)});
    }
    return rendered;
}

class VectorLoops : public testing::TestWithParam<fs::path> {};

TEST_P(VectorLoops, RenderTheSameAsThePlainLoops) {
    std::ifstream in(GetParam(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Linear and the spline have loops of their own.
    for (int interpolation : {MOD_INTERP_LINEAR, MOD_INTERP_CUBIC}) {
        const std::vector<int16_t> plain = Render(bytes, false, interpolation);
        ASSERT_FALSE(plain.empty()) << "the module does not load";
        EXPECT_TRUE(Render(bytes, true, interpolation) == plain) << "interpolation " << interpolation;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, VectorLoops, testing::ValuesIn(ModulesToRender()), ModuleName);

}  // namespace
