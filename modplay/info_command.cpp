/*
 * Prints what each module named on the command line, or found in a named folder, holds: its header
 * fields, duration, repairs and non-empty instruments. RunInfo expands the inputs, reports folders
 * without modules and calls PrintInfo for each file; PrintInfo loads a player, reads its ModInfo
 * and hands the player to the helpers for repairs and instruments. An empty folder or a module
 * that fails to load makes the exit status kExitModuleFailed, but the remaining files are still
 * printed.
 */
#include <cstdio>

#include "commands.h"
#include "modplayer.h"
#include "module_source.h"
#include "playlist.h"
#include "printable_text.h"

namespace modplay {

namespace {

// Seconds with three decimals, rounded to the nearest millisecond.
void PrintDuration(int64_t frames, uint32_t rate) {
    // Adding half the rate rounds to the nearest millisecond: 66150 frames at 44100 Hz give 1500
    // ms, printed as 1.500.
    const int64_t ms = (frames * 1000 + rate / 2) / rate;
    std::printf("duration: %lld.%03lld\n", static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000));
}

// Trackers leave most of their 128 instrument slots empty: the ones that
// hold a name or a sample are listed, the rest counted.
void PrintInstruments(ModPlayer* player, uint32_t instruments) {
    uint32_t empty = 0;
    for (uint32_t i = 0; i < instruments; ++i) {
        const std::string name = TrackerText(ModPlayerInstrumentName(player, i));
        std::vector<std::string> samples;
        // Up to 16 sample names are asked for; a null one is skipped, not ended on, so later
        // samples are still listed.
        for (uint32_t s = 0; s < 16; ++s)
            if (const char* sample = ModPlayerSampleName(player, i, s)) samples.push_back(TrackerText(sample));
        if (name.empty() && samples.empty()) {
            ++empty;
            continue;
        }
        // Numbers are 1-based slot indexes, so a slot keeps its number even when empty slots
        // before it are left out.
        std::printf("instrument %u: %s\n", i + 1, name.c_str());
        for (std::size_t s = 0; s < samples.size(); ++s) std::printf("  sample %zu: %s\n", s + 1, samples[s].c_str());
    }
    if (empty > 0) std::printf("empty instrument slots: %u\n", empty);
}

// A damaged module loads mended; each repair is named so the user knows.
void PrintRepairs(ModPlayer* player) {
    const int count = ModPlayerRepairCount(player);
    int worded = 0;
    for (; worded < count; ++worded) {
        const char* text = ModPlayerRepairText(player, worded);
        // Texts stop at the first null: a count of 5 with null at index 3 prints three texts, then
        // "2 more".
        if (text == nullptr) break;
        std::printf("repaired: %s\n", text);
    }
    if (worded < count) std::printf("repaired: %d more\n", count - worded);
}

int PrintInfo(const Options& options, const std::string& path) {
    int error = MOD_OK;
    // A module that fails to load is reported and gives kExitModuleFailed before any field is
    // printed.
    const Player player = LoadPlayer(SettingsOf(options, 0), path, error);
    if (!player) return ReportModuleFailure(path, error);
    ModInfo info;
    ModPlayerGetInfo(player.get(), &info);
    std::printf("file: %s\n", ModuleName(path).c_str());
    // A size that cannot be read prints as 0 bytes.
    std::printf("size: %llu bytes\n", static_cast<unsigned long long>(ModuleSize(path).value_or(0)));
    std::printf("title: %s\n", TrackerText(info.title).c_str());
    std::printf("tracker: %s\n", TrackerText(info.tracker).c_str());
    std::printf("channels: %u\n", info.channels);
    std::printf("patterns: %u\n", info.patterns);
    std::printf("instruments: %u\n", info.instruments);
    std::printf("samples: %u\n", info.samples);
    std::printf("length: %u\n", info.songLength);
    std::printf("restart: %u\n", info.restartPosition);
    std::printf("speed: %u\n", info.initialSpeed);
    std::printf("bpm: %u\n", info.initialBpm);
    std::printf("frequencies: %s\n", info.linearFrequencies ? "linear" : "amiga");
    const int64_t frames = ModPlayerDurationFrames(player.get());
    // A negative frame count stands for a song that never ends, so no duration is printed.
    if (frames >= 0) {
        PrintDuration(frames, options.sampleRate);
        std::printf("loops forever: no\n");
    } else {
        std::printf("duration: none, the song does not end\n");
        std::printf("loops forever: yes, a pattern loop repeats for ever\n");
    }
    PrintRepairs(player.get());
    PrintInstruments(player.get(), info.instruments);
    return kExitOk;
}

}  // namespace

int RunInfo(const Options& options) {
    int status = kExitOk;
    bool first = true;
    std::vector<std::string> emptyFolders;
    const std::vector<std::string> files = ExpandInputs(options.inputs, &emptyFolders);
    for (const std::string& folder : emptyFolders) {
        ReportError(folder, "no XM modules in this folder");
        // An empty folder marks the run as failed, yet the files found elsewhere are still
        // printed.
        status = kExitModuleFailed;
    }
    for (const std::string& path : files) {
        // Reports after the first are separated by a blank line.
        if (!first) std::printf("\n");
        first = false;
        if (PrintInfo(options, path) != kExitOk) status = kExitModuleFailed;
    }
    return status;
}

}  // namespace modplay
