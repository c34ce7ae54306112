// Players for the commands, and the modules they load: files by name, or
// the bytes of standard input for "-".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modplayer.h"
#include "options.h"

namespace modplay {

struct PlayerDeleter {
    void operator()(ModPlayer* player) const { ModPlayerDestroy(player); }
};
using Player = std::unique_ptr<ModPlayer, PlayerDeleter>;

// The settings the options ask for; `repeatCount` as ModSettings has it.
ModSettings SettingsOf(const Options& options, int32_t repeatCount);

// A player with `settings`, holding the module at `path` ("-": standard
// input), or null with `error` set to a MOD_ERR_* code.
Player LoadPlayer(const ModSettings& settings, const std::string& path, int& error);

// The module's size in bytes, when it can be read.
std::optional<uint64_t> ModuleSize(const std::string& path);

// How messages name the module at `path`: the path made printable, or
// "standard input".
std::string ModuleName(const std::string& path);

// Goes to where the options say a song begins (--start, --seek); false
// with the reason said when the song has no such place.
bool GoToStart(ModPlayer* player, const Options& options, const std::string& path);

}  // namespace modplay
