// Damaged copies of the real modules, as old disks and archives leave them:
// a few bits of each module flipped (0.03 % of them) at positions a small
// seeded generator picks, the same on every run. Every copy loads, mended,
// or is refused with a reason; none crashes or hangs; a copy that loads
// renders; the patterns the damage did not reach load as in the intact
// module; and the player loads at least 95 % of the copies libopenmpt loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus.h"
#include "modplayer.h"
#include "module_fixtures.h"
#include "openmpt_render.h"
#include "song/song.h"

using namespace modplayer;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t kSeeds[] = {1, 2, 3, 4};
constexpr uint32_t kFlipsPer10000Bits = 3;
constexpr std::size_t kRenderFrames = 48000 * 2;

// SplitMix64: small, and the same numbers on every platform.
struct Generator {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

// The byte offsets of the flipped bits.
std::vector<std::size_t> FlipBits(Bytes& bytes, uint64_t seed) {
    Generator generator{seed};
    const uint64_t bits = uint64_t{bytes.size()} * 8;
    const uint64_t flips = std::max<uint64_t>(1, bits * kFlipsPer10000Bits / 10000);
    std::vector<std::size_t> offsets;
    for (uint64_t i = 0; i < flips; ++i) {
        const uint64_t bit = generator.Next() % bits;
        bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        offsets.push_back(static_cast<std::size_t>(bit / 8));
    }
    return offsets;
}

uint32_t Le16(const Bytes& bytes, std::size_t at) { return bytes[at] | bytes[at + 1] << 8; }
uint32_t Le32(const Bytes& bytes, std::size_t at) { return Le16(bytes, at) | Le16(bytes, at + 2) << 16; }

// The stored patterns that no flip reached: the module header, every
// pattern header up to theirs and their own packed data came through whole.
std::vector<uint32_t> UntouchedPatterns(const Bytes& clean, const std::vector<std::size_t>& flips) {
    auto hit = [&flips](std::size_t start, std::size_t end) {
        return std::any_of(flips.begin(), flips.end(), [=](std::size_t f) { return f >= start && f < end; });
    };
    std::vector<uint32_t> untouched;
    std::size_t at = 60 + Le32(clean, 60);
    if (hit(0, std::max<std::size_t>(at, 336))) return untouched;
    for (uint32_t p = 0; p < Le16(clean, 70) && at + 9 <= clean.size(); ++p) {
        const std::size_t dataEnd = at + 9 + Le16(clean, at + 7);
        if (hit(at, at + 9)) break;
        if (!hit(at + 9, dataEnd)) untouched.push_back(p);
        at = dataEnd;
    }
    return untouched;
}

// The pattern's cells as bytes.
Bytes CellsOf(const Song& song, uint32_t pattern) {
    const Pattern& p = song.patterns[pattern];
    if (p.cells == nullptr) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(p.cells);
    return {bytes, bytes + std::size_t{p.rowCount} * song.channelCount * sizeof(NoteCell)};
}

struct Tally {
    int copies = 0, loaded = 0, openmptLoaded = 0, bothLoaded = 0, repaired = 0;
};

class CorpusDamage : public ::testing::Test, protected fixtures::LoadingPlayer {
protected:
    // Loads one damaged copy, checks it, and counts it.
    void Check(const Bytes& clean, const std::vector<Bytes>& cleanCells, uint64_t seed, const std::string& name,
               Tally& tally) {
        Bytes copy = clean;
        const std::vector<std::size_t> flips = FlipBits(copy, seed);
        ++tally.copies;
        const bool openmpt = reference::OpenmptLoads(copy);
        tally.openmptLoaded += openmpt ? 1 : 0;
        const int code = ModPlayerLoad(player.get(), copy.data(), static_cast<uint32_t>(copy.size()), mfMemory);
        if (code != MOD_OK) {
            EXPECT_STRNE(ModErrorText(code), "unknown error") << name;
            std::printf("%s: refused: %s%s\n", name.c_str(), ModErrorText(code),
                        openmpt ? " (libopenmpt loads it)" : "");
            return;
        }
        ++tally.loaded;
        tally.bothLoaded += openmpt ? 1 : 0;
        tally.repaired += ModPlayerRepairCount(player.get()) > 0 ? 1 : 0;
        for (uint32_t p : UntouchedPatterns(clean, flips))
            EXPECT_TRUE(CellsOf(song, p) == cleanCells[p]) << name << ": pattern " << p << " was not damaged";
        std::vector<int16_t> frames(2 * 4800);
        for (std::size_t done = 0; done < kRenderFrames; done += 4800) ModPlayerRead(player.get(), frames.data(), 4800);
    }
};

TEST_F(CorpusDamage, DamagedCopiesLoadMendedAsOftenAsLibopenmptLoadsThem) {
    const std::vector<fs::path> modules = reference::FindXmFiles(MODPLAYER_CORPUS_DIR);
    if (modules.empty()) GTEST_SKIP() << "no corpus under " << MODPLAYER_CORPUS_DIR;
    Tally tally;
    for (std::size_t m = 0; m < modules.size(); ++m) {
        const Bytes clean = reference::ReadModuleFile(modules[m].string());
        ASSERT_EQ(ModPlayerLoad(player.get(), clean.data(), static_cast<uint32_t>(clean.size()), mfMemory), MOD_OK);
        ASSERT_EQ(ModPlayerRepairCount(player.get()), 0) << modules[m] << ": an intact module needs no repair";
        std::vector<Bytes> cleanCells;
        for (uint32_t p = 0; p < song.patternCount; ++p) cleanCells.push_back(CellsOf(song, p));
        for (uint64_t seed : kSeeds) {
            const std::string name = modules[m].filename().string() + " seed " + std::to_string(seed);
            ASSERT_NO_FATAL_FAILURE(Check(clean, cleanCells, seed * 1000 + m, name, tally));
        }
    }
    std::printf("damaged copies: %d; modplayer loads %d (%d of them mended), libopenmpt loads %d, both %d\n",
                tally.copies, tally.loaded, tally.repaired, tally.openmptLoaded, tally.bothLoaded);
    RecordProperty("copies", tally.copies);
    RecordProperty("loaded", tally.loaded);
    RecordProperty("openmpt_loaded", tally.openmptLoaded);
    EXPECT_GE(tally.bothLoaded * 100, tally.openmptLoaded * 95);
}

}  // namespace
