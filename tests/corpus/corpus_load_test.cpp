// Every real module of the corpus loads, from memory and from a file alike.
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
#include "module_fixtures.h"
#include "song/song.h"

using namespace modplayer;
namespace fs = std::filesystem;

namespace {

// Every XM file found under the corpus directory; an empty list makes the test skip rather than
// fail.
std::vector<fs::path> CorpusModules() { return reference::FindXmFiles(MODPLAYER_CORPUS_DIR); }

// The whole file as bytes; a path that cannot be opened yields an empty vector, which the size
// assertion in the test then rejects.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian 16-bit word at `at`; the caller must keep at + 1 inside the buffer.
uint16_t Le16(const std::vector<uint8_t>& bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// A fingerprint of everything the loader decoded, to compare two loads.
uint64_t ModelFingerprint(const Song& song) {
    // Each byte is xored into the hash and the hash is then multiplied by a fixed odd constant, so
    // the result depends on the order of the bytes as well as their values.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    };
    for (uint32_t p = 0; p < song.patternCount; ++p) {
        const Pattern& pattern = song.patterns[p];
        mix(&pattern.rowCount, sizeof pattern.rowCount);
        if (pattern.cells != nullptr) mix(pattern.cells, pattern.rowCount * song.channelCount * sizeof(NoteCell));
    }
    // The loop is bounded by the low byte of instrumentCount, and at least one instrument is
    // hashed even when that count is zero, so instruments[0] has to exist after any successful
    // load.
    for (uint32_t i = 0; i < std::max(song.instrumentCount & 0xFFu, 1u); ++i) {
        const Instrument& instrument = song.instruments[i];
        // Only the bytes from sampleMap to the end of the struct are hashed. Each sample is hashed
        // as one block: the struct followed by its length plus kSampleSpareValues int16 values.
        mix(instrument.sampleMap, sizeof(Instrument) - offsetof(Instrument, sampleMap));
        for (const Sample* sample : instrument.samples)
            if (sample != nullptr)
                mix(sample, sizeof(Sample) + (sample->length + kSampleSpareValues) * sizeof(int16_t));
    }
    return hash;
}

// Song length and instrument count must equal the header words at 64 and 72, and the channel count
// must equal the low byte of the word at 68. patternCount only has to reach the word at 70.
void ExpectHeaderCounts(const Song& song, const std::vector<uint8_t>& bytes, const std::string& name) {
    EXPECT_EQ(song.songLength, Le16(bytes, 64)) << name;
    EXPECT_EQ(song.channelCount, Le16(bytes, 68) & 0xFFu) << name;
    EXPECT_EQ(song.instrumentCount, Le16(bytes, 72)) << name;
    EXPECT_GE(song.patternCount, Le16(bytes, 70)) << name;
}

class CorpusLoad : public ::testing::Test, protected fixtures::LoadingPlayer {};

TEST_F(CorpusLoad, EveryModuleLoadsFromMemoryAndFromFile) {
    std::vector<fs::path> modules = CorpusModules();
    if (modules.empty()) GTEST_SKIP() << "no corpus under " << MODPLAYER_CORPUS_DIR;
    RecordProperty("modules", static_cast<int>(modules.size()));
    for (const fs::path& path : modules) {
        std::string name = path.filename().string();
        std::vector<uint8_t> bytes = ReadFile(path);
        ASSERT_GE(bytes.size(), 336u) << name;

        ASSERT_TRUE(LoadSong(bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory)) << name;
        ExpectHeaderCounts(song, bytes, name);
        EXPECT_EQ(source.position, bytes.size()) << name << ": the whole module is read, no more";
        uint64_t fromMemory = ModelFingerprint(song);

        // The same module is loaded again by path, with a length of 0. Its decoded model must
        // fingerprint identically to the load from memory.
        ASSERT_TRUE(LoadSong(path.c_str(), 0, mfFile)) << name;
        ExpectHeaderCounts(song, bytes, name);
        EXPECT_EQ(source.position, bytes.size()) << name;
        EXPECT_EQ(ModelFingerprint(song), fromMemory) << name;
        // Frees the second load before the next module is loaded.
        ReleaseSong();
    }
}

}  // namespace
