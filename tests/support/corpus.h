// The real modules the conformance checks play, as unpacked from their
// Debian packages under the corpus directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace reference {

struct CorpusModule {
    const char* name;          // short name, usable as a test name
    const char* relativePath;  // below the corpus directory
};

std::span<const CorpusModule> CorpusModules();

// Every XM file (any case of the extension) below `directory`, in path
// order; none when the directory is missing.
std::vector<std::filesystem::path> FindXmFiles(const std::filesystem::path& directory);

// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadModuleFile(const std::string& path);

// True when the first song-length entries of an XM order list name a pattern
// number at or above the header's pattern count. Players differ on such
// orders: some play them as empty 64-row patterns, others do not.
bool OrderListNamesMissingPattern(std::span<const uint8_t> module);

}  // namespace reference
