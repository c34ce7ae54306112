/*
 * Helpers for the conformance checks. They collect .xm files below a directory, list a fixed set
 * of corpus modules with their relative paths, and read a file's bytes. They also inspect an XM
 * header's order list for pattern numbers beyond the header's pattern count. That check reads
 * little-endian 16-bit fields straight from the bytes and does not go through the player's loader.
 */
#include "corpus.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace reference {

std::vector<std::filesystem::path> FindXmFiles(const std::filesystem::path& directory) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    // The error_code overloads keep a missing or unreadable directory from throwing. The loop
    // stops at the first error and keeps what it found by then.
    std::error_code error;
    for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        std::string extension = it->path().extension().string();
        // Lowercased so that .XM and .Xm match too; the cast to unsigned char keeps tolower
        // defined for bytes above 127.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (it->is_regular_file() && extension == ".xm") files.push_back(it->path());
    }
    // Sorted so every run sees the files in the same order, whatever order the directory walk
    // gives.
    std::sort(files.begin(), files.end());
    return files;
}

// Each name doubles as a test name; each path is relative to the corpus directory.
static constexpr CorpusModule kModules[] = {
    {"frozen_mainzik_2p", "fb-music-high/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm"},
    {"endscroll", "heroes-sound-tracks/usr/share/games/heroes/mod/endscroll.xm"},
    {"heroes01", "heroes-sound-tracks/usr/share/games/heroes/mod/heroes01.xm"},
    {"heroes02", "heroes-sound-tracks/usr/share/games/heroes/mod/heroes02.xm"},
    {"heroes03", "heroes-sound-tracks/usr/share/games/heroes/mod/heroes03.xm"},
    {"heroes04", "heroes-sound-tracks/usr/share/games/heroes/mod/heroes04.xm"},
    {"heroes05", "heroes-sound-tracks/usr/share/games/heroes/mod/heroes05.xm"},
    {"heroes06", "heroes-sound-tracks/usr/share/games/heroes/mod/heroes06.xm"},
    {"heroes07", "heroes-sound-tracks/usr/share/games/heroes/mod/heroes07.xm"},
    {"heroes08", "heroes-sound-tracks/usr/share/games/heroes/mod/heroes08.xm"},
    {"heroes09", "heroes-sound-tracks/usr/share/games/heroes/mod/heroes09.xm"},
    {"heroes10", "heroes-sound-tracks/usr/share/games/heroes/mod/heroes10.xm"},
    {"intro", "heroes-sound-tracks/usr/share/games/heroes/mod/intro.xm"},
    {"menu", "heroes-sound-tracks/usr/share/games/heroes/mod/menu.xm"},
    {"dali", "njam-data/usr/share/games/njam/data/dali.xm"},
    {"satisfy", "njam-data/usr/share/games/njam/data/satisfy.xm"},
    {"flow", "vodovod/usr/share/games/vodovod/flow.xm"},
    {"vodovod", "vodovod/usr/share/games/vodovod/vodovod.xm"},
    {"walk", "vodovod/usr/share/games/vodovod/walk.xm"},
};

std::span<const CorpusModule> CorpusModules() { return kModules; }

std::vector<uint8_t> ReadModuleFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    if (!file) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

static uint32_t ReadWord(std::span<const uint8_t> bytes, size_t offset) {
    // Little-endian: the bytes 0x34, 0x12 give 0x1234. The caller keeps offset + 1 inside the
    // span.
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8;
}

bool OrderListNamesMissingPattern(std::span<const uint8_t> module) {
    // Byte offsets in the XM header: song length at 64, pattern count at 70, and the 256-byte
    // order table at 80.
    constexpr size_t kSongLength = 64, kPatternCount = 70, kOrderTable = 80, kOrderTableSize = 256;
    // A module too short to hold the whole order table counts as naming no missing pattern.
    if (module.size() < kOrderTable + kOrderTableSize) return false;
    // Clamped to the table size so subspan stays inside it: a song length of 300 reads all 256
    // orders.
    uint32_t songLength = std::min<uint32_t>(ReadWord(module, kSongLength), kOrderTableSize);
    uint32_t patternCount = ReadWord(module, kPatternCount);
    auto orders = module.subspan(kOrderTable, songLength);
    // With a pattern count of 3, an order naming pattern 3 counts as missing and one naming 2 does
    // not.
    return std::any_of(orders.begin(), orders.end(), [&](uint8_t pattern) { return pattern >= patternCount; });
}

}  // namespace reference
