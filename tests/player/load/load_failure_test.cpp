// Each way a module can fail to load gives its own reason, as a code of the C
// interface with its text. Fields out of range in a module that can still
// play are mended instead (repair_test.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "module_fixtures.h"
#include "modplayer.h"

using namespace modplayer;
using fixtures::SmallModule;

namespace {

// One way to damage a good module. `damage` edits its definition before it is written, `reason` is
// the code the load must return, and `what` names the case in a failure message.
struct BrokenModule {
    const char* what;
    std::function<void(xmw::ModuleDef&)> damage;
    int reason;  // MOD_ERR_
};

// Each entry pushes one header count just outside what the loader takes: 256 orders and 64
// channels still load, but 257 and 65 do not. All of them share MOD_ERR_NOT_XM_MODULE, so the code
// does not tell which count was wrong.
const BrokenModule kBrokenModules[] = {
    {"no patterns", [](xmw::ModuleDef& m) { m.patternCount = 0; }, MOD_ERR_NOT_XM_MODULE},
    {"song length 0", [](xmw::ModuleDef& m) { m.songLength = 0; }, MOD_ERR_NOT_XM_MODULE},
    {"song length 257", [](xmw::ModuleDef& m) { m.songLength = 257; }, MOD_ERR_NOT_XM_MODULE},
    {"no channels", [](xmw::ModuleDef& m) { m.channels = 0; }, MOD_ERR_NOT_XM_MODULE},
    {"65 channels", [](xmw::ModuleDef& m) { m.channels = 65; }, MOD_ERR_NOT_XM_MODULE},
};

// Loads into a fresh player through the C interface; the result code.
int Load(const std::vector<uint8_t>& bytes, uint32_t flags = mfMemory) {
    // A fresh player for every call, so no song left by an earlier load can change the code.
    fixtures::PlayerPtr player = fixtures::NewPlayer();
    // File loads write the same bytes to a temporary file and pass its path with a length of 0.
    // Every other flag passes the bytes and their size directly.
    if (flags == mfFile) {
        fixtures::TempFile file(bytes);
        return ModPlayerLoad(player.get(), file.path(), 0, mfFile);
    }
    return ModPlayerLoad(player.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), flags);
}

TEST(LoadFailure, EachBrokenModuleGivesItsReason) {
    // Each case damages its own fresh copy of the small module, so the damages never add up.
    for (const BrokenModule& broken : kBrokenModules) {
        xmw::ModuleDef m = SmallModule();
        broken.damage(m);
        EXPECT_EQ(Load(xmw::WriteXm(m)), broken.reason) << broken.what;
    }
}

TEST(LoadFailure, AHeaderCutShortIsTruncated) {
    std::vector<uint8_t> bytes = xmw::WriteXm(SmallModule());
    // 335 bytes is one short of the fixed header. The memory and file paths must report the same
    // truncation code.
    bytes.resize(335);
    EXPECT_EQ(Load(bytes), MOD_ERR_TRUNCATED_HEADER);
    EXPECT_EQ(Load(bytes, mfFile), MOD_ERR_TRUNCATED_HEADER);
}

TEST(LoadFailure, AMissingSourceCannotBeOpened) {
    fixtures::PlayerPtr player = fixtures::NewPlayer();
    EXPECT_EQ(ModPlayerLoad(player.get(), "/nonexistent/module.xm", 0, mfFile), MOD_ERR_CANNOT_OPEN);
    EXPECT_EQ(ModPlayerLoad(player.get(), "NO SUCH RESOURCE", 0, mfResource), MOD_ERR_CANNOT_OPEN);
    EXPECT_EQ(ModPlayerLoad(player.get(), nullptr, 0, mfMemory), MOD_ERR_CANNOT_OPEN);
    // A null player is refused as a bad argument. The null memory pointer above, with a valid
    // player, counts instead as a source that cannot be opened.
    EXPECT_EQ(ModPlayerLoad(nullptr, "x", 0, mfFile), MOD_ERR_INVALID_ARGUMENT);
}

// A failed load leaves the player without a song; a load that works gives
// it one again.
TEST(LoadFailure, AFailedLoadLeavesNoSong) {
    fixtures::PlayerPtr player = fixtures::NewPlayer();
    const std::vector<uint8_t> bytes = xmw::WriteXm(SmallModule());
    ASSERT_EQ(ModPlayerLoad(player.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory), MOD_OK);
    // This load fails after the first one worked. The checks below show that it dropped the
    // earlier song rather than keeping it.
    EXPECT_EQ(ModPlayerLoad(player.get(), "/nonexistent/module.xm", 0, mfFile), MOD_ERR_CANNOT_OPEN);
    ModStatus status;
    EXPECT_EQ(ModPlayerGetStatus(player.get(), &status), MOD_ERR_NO_SONG);
    int16_t frames[8];
    EXPECT_EQ(ModPlayerRead(player.get(), frames, 4), 0u);
    ASSERT_EQ(ModPlayerLoad(player.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory), MOD_OK);
    EXPECT_EQ(ModPlayerGetStatus(player.get(), &status), MOD_OK);
}

TEST(LoadFailure, EveryCodeHasItsOwnText) {
    std::vector<std::string> texts;
    // The loop relies on the codes running without gaps from MOD_OK to MOD_ERR_BUSY. Each text
    // must be non-empty and differ from every earlier one.
    for (int code = MOD_OK; code <= MOD_ERR_BUSY; ++code) {
        const std::string text = ModErrorText(code);
        EXPECT_FALSE(text.empty()) << code;
        for (const std::string& earlier : texts) EXPECT_NE(text, earlier) << code;
        texts.push_back(text);
    }
    EXPECT_EQ(std::string(ModErrorText(MOD_ERR_CANNOT_OPEN)), "cannot open");
    EXPECT_EQ(std::string(ModErrorText(MOD_ERR_NOT_XM_MODULE)), "not an XM module");
    EXPECT_EQ(std::string(ModErrorText(-1)), "unknown error");
}

}  // namespace
