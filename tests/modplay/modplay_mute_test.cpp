// Muted channels are left out of the mix but keep playing unheard: the
// library's mute as modplay's keys use it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "modplayer.h"
#include "playback_fixtures.h"

namespace {

// Channel 0 plays a note at row 0, channel 1 at row 2 (pitched higher).
xmw::ModuleDef TwoChannels(bool withSecond) {
    xmw::PatternDef pattern = fixtures::Pattern(8);
    pattern.at(0, 0, 2) = {fixtures::kNoteC4, 1, 0, 0, 0};
    if (withSecond) pattern.at(2, 1, 2) = {fixtures::kNoteC4 + 7, 1, 0, 0, 0};
    return fixtures::Module(2, {pattern}, 3);
}

std::vector<int16_t> Render(const xmw::ModuleDef& module, uint64_t muted) {
    const std::vector<uint8_t> bytes = xmw::WriteXm(module);
    std::unique_ptr<ModPlayer, void (*)(ModPlayer*)> player(ModPlayerCreate(nullptr), ModPlayerDestroy);
    EXPECT_EQ(ModPlayerLoad(player.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory), MOD_OK);
    ModPlayerSetMutedChannels(player.get(), muted);
    std::vector<int16_t> all;
    int16_t block[1024 * 2];
    while (ModPlayerRead(player.get(), block, 1024) > 0) all.insert(all.end(), block, block + 1024 * 2);
    return all;
}

TEST(ModplayMute, AMutedChannelIsNotHeard) {
    const std::vector<int16_t> both = Render(TwoChannels(true), 0);
    const std::vector<int16_t> first = Render(TwoChannels(false), 0);
    ASSERT_NE(both, first);
    EXPECT_EQ(Render(TwoChannels(true), 0b10), first);
    const std::vector<int16_t> allMuted = Render(TwoChannels(true), 0b11);
    ASSERT_FALSE(allMuted.empty());
    EXPECT_EQ(std::count(allMuted.begin(), allMuted.end(), 0), static_cast<long>(allMuted.size()));
}

}  // namespace
