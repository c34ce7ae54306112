/*
 * Builds players for the commands and loads a module into each, from a file by path or, for "-",
 * from the bytes of standard input, which are read once and kept for the whole run. SettingsOf
 * turns the options into ModSettings, LoadPlayer creates a player and loads into it, and GoToStart
 * then moves the loaded player to --start or --seek. ModuleSize and ModuleName follow the same "-"
 * rule, so the size and message name for standard input come from the kept bytes and a fixed name.
 */
#include "module_source.h"

#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "printable_text.h"

namespace modplay {

namespace {

// Read once, at the first use: a pipe cannot be read again.
const std::vector<uint8_t>& StandardInputBytes() {
    // The static is initialized on the first call only, so every later "-" (LoadPlayer,
    // ModuleSize) sees the same bytes; fread returning 0 ends the loop at end of input and on a
    // read error alike.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> read;
        uint8_t block[65536];
        std::size_t count;
        while ((count = std::fread(block, 1, sizeof block, stdin)) > 0) read.insert(read.end(), block, block + count);
        return read;
    }();
    return bytes;
}

}  // namespace

ModSettings SettingsOf(const Options& options, int32_t repeatCount) {
    ModSettings settings;
    ModSettingsInit(&settings);
    settings.sampleRate = options.sampleRate;
    settings.interpolation = options.interpolation;
    // --mono forces separation 0, whatever --stereo gave.
    settings.stereoSeparation = options.mono ? 0 : options.stereoSeparation;
    settings.gainMillibel = options.gainMillibel;
    settings.repeatCount = repeatCount;
    return settings;
}

Player LoadPlayer(const ModSettings& settings, const std::string& path, int& error) {
    Player player(ModPlayerCreate(&settings));
    if (!player) {
        error = MOD_ERR_INVALID_ARGUMENT;
        return nullptr;
    }
    if (path == "-") {
        const std::vector<uint8_t>& bytes = StandardInputBytes();
        // The loader takes no address of nothing; an empty input is as
        // good as a missing file.
        error = bytes.empty()
                    ? MOD_ERR_CANNOT_OPEN
                    : ModPlayerLoad(player.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory);
    } else {
        error = ModPlayerLoad(player.get(), path.c_str(), 0, mfFile);
    }
    // Returning null drops `player`, and PlayerDeleter then destroys the player that failed to
    // load.
    if (error != MOD_OK) return nullptr;
    return player;
}

std::optional<uint64_t> ModuleSize(const std::string& path) {
    if (path == "-") return StandardInputBytes().size();
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    return size;
}

std::string ModuleName(const std::string& path) { return path == "-" ? "standard input" : PrintableText(path); }

bool GoToStart(ModPlayer* player, const Options& options, const std::string& path) {
    if (options.startOrder) {
        ModInfo info;
        // The info is read before the seek so the message can name the last order: with a
        // songLength of 10 it says 9.
        ModPlayerGetInfo(player, &info);
        if (ModPlayerSeekOrder(player, *options.startOrder, 0) != MOD_OK) {
            ReportError(ModuleName(path), "--start " + std::to_string(*options.startOrder) +
                                              " is past the song's last order position, " +
                                              std::to_string(info.songLength - 1));
            return false;
        }
    }
    if (options.seekMs) ModPlayerSeekTime(player, *options.seekMs);
    return true;
}

}  // namespace modplay
