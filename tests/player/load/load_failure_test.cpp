// Each way a module can fail to load gives its own reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "load/load_failure.h"
#include "load/loader.h"
#include "output/load_failure_text.h"
#include "module_fixtures.h"

using namespace modplayer;
using fixtures::SmallModule;

namespace {

struct BrokenModule {
    const char* what;
    std::function<void(xmw::ModuleDef&)> damage;
    LoadFailure reason;
};

const BrokenModule kBrokenModules[] = {
    {"no patterns", [](xmw::ModuleDef& m) { m.patternCount = 0; }, LoadFailure::notXmModule},
    {"song length 0", [](xmw::ModuleDef& m) { m.songLength = 0; }, LoadFailure::notXmModule},
    {"song length 257", [](xmw::ModuleDef& m) { m.songLength = 257; }, LoadFailure::notXmModule},
    {"no channels", [](xmw::ModuleDef& m) { m.channels = 0; }, LoadFailure::notXmModule},
    {"65 channels", [](xmw::ModuleDef& m) { m.channels = 65; }, LoadFailure::notXmModule},
    {"0 rows with data",
     [](xmw::ModuleDef& m) {
         m.patterns[0].rows = 0;
         m.patterns[0].packedSizeOverride = 1;
     },
     LoadFailure::badPattern},
    {"257 rows", [](xmw::ModuleDef& m) { m.patterns[0].rows = 257; }, LoadFailure::badPattern},
    {"17 samples", [](xmw::ModuleDef& m) { m.instruments[0].samples.resize(17); }, LoadFailure::badInstrument},
    {"sample header of 41 bytes", [](xmw::ModuleDef& m) { m.instruments[0].sampleHeaderSize = 41; },
     LoadFailure::badInstrument},
    {"sample of 2^22 frames", [](xmw::ModuleDef& m) { m.instruments[0].samples[0].lengthBytes = 1u << 22; },
     LoadFailure::sampleTooLong},
};

TEST(LoadFailure, EachBrokenModuleGivesItsReason) {
    for (const BrokenModule& broken : kBrokenModules) {
        xmw::ModuleDef m = SmallModule();
        broken.damage(m);
        EXPECT_FALSE(fixtures::LoadFromMemory(m)) << broken.what;
        EXPECT_EQ(LastLoadFailure(), broken.reason) << broken.what;
    }
}

TEST(LoadFailure, AHeaderCutShortIsTruncated) {
    std::vector<uint8_t> bytes = xmw::WriteXm(SmallModule());
    bytes.resize(335);
    EXPECT_FALSE(fixtures::LoadFromMemory(bytes));
    EXPECT_EQ(LastLoadFailure(), LoadFailure::truncatedHeader);
    EXPECT_FALSE(fixtures::LoadFromFile(bytes));
    EXPECT_EQ(LastLoadFailure(), LoadFailure::truncatedHeader);
}

TEST(LoadFailure, AMissingSourceCannotBeOpened) {
    EXPECT_FALSE(LoadSong("/nonexistent/module.xm", 0, mfFile));
    EXPECT_EQ(LastLoadFailure(), LoadFailure::cannotOpen);
    EXPECT_FALSE(LoadSong("NO SUCH RESOURCE", 0, mfResource));
    EXPECT_EQ(LastLoadFailure(), LoadFailure::cannotOpen);
}

TEST(LoadFailure, ALoadThatWorksForgetsTheLastFailure) {
    EXPECT_FALSE(LoadSong("/nonexistent/module.xm", 0, mfFile));
    ASSERT_TRUE(fixtures::LoadFromMemory(SmallModule()));
    EXPECT_EQ(LastLoadFailure(), LoadFailure::none);
    ReleaseSong();
}

TEST(LoadFailure, EveryReasonHasItsOwnText) {
    const LoadFailure reasons[] = {
        LoadFailure::cannotOpen,    LoadFailure::notXmModule,   LoadFailure::truncatedHeader, LoadFailure::badPattern,
        LoadFailure::badInstrument, LoadFailure::sampleTooLong, LoadFailure::overMemoryBudget};
    std::vector<std::string> texts;
    for (LoadFailure reason : reasons) {
        const std::string text = DescribeLoadFailure(reason);
        EXPECT_FALSE(text.empty());
        for (const std::string& earlier : texts) EXPECT_NE(text, earlier);
        texts.push_back(text);
    }
    EXPECT_EQ(std::string(DescribeLoadFailure(LoadFailure::cannotOpen)), "cannot open");
    EXPECT_EQ(std::string(DescribeLoadFailure(LoadFailure::notXmModule)), "not an XM module");
}

}  // namespace
