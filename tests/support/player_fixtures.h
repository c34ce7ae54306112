// Players for tests: a fresh one per test, destroyed with its owner, and
// the default player of the classic interface put back as a program finds
// it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "modplayer.h"
#include "output/default_player.h"
#include "output/live_playback.h"
#include "output/mod_player.h"

namespace fixtures {

struct DestroyPlayer {
    void operator()(ModPlayer* player) const { ModPlayerDestroy(player); }
};
using PlayerPtr = std::unique_ptr<ModPlayer, DestroyPlayer>;

// A new player with `settings` (null: the defaults); the test fails where
// none can be made.
inline PlayerPtr NewPlayer(const ModSettings* settings = nullptr) {
    PlayerPtr player(ModPlayerCreate(settings));
    EXPECT_NE(player, nullptr) << "no player could be made";
    return player;
}

// Settings as ModSettingsInit gives them, changed by `change`.
template <class Change>
ModSettings SettingsWith(Change change) {
    ModSettings settings;
    ModSettingsInit(&settings);
    change(settings);
    return settings;
}

// Stops whatever the classic interface plays and gives its default player
// back its first state: the system's audio device, no song, the output
// volume not yet set, nothing muted, no pending request.
inline void ResetDefaultPlayer() {
    ModStop();
    ModPlayer& player = modplayer::DefaultPlayer();
    ASSERT_FALSE(modplayer::PlaysLive(player)) << "the default player's output thread did not end";
    modplayer::InitPlayer(player, player.settings);
    player.output.releaseSongAtEnd = true;
}

}  // namespace fixtures
