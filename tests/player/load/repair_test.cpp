// Damaged modules: a field out of range is mended, the module loads and
// says what was mended (ModPlayerRepairCount, ModPlayerRepairText), the
// parts the damage did not reach load as in the intact module, and the
// mended module renders (cleanly, in the sanitizer build).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "module_fixtures.h"
#include "playback_fixtures.h"

using namespace modplayer;

namespace {

using Bytes = std::vector<uint8_t>;

// Offset at which the first pattern header begins in a module written by xmw::WriteXm; PatternAt
// counts forward from here.
constexpr std::size_t kPatternsStart = 60 + 276;
constexpr int kChannels = 4;

// Reads a little-endian 16-bit value: the byte at `at` is the low half and the next byte the high
// half, so bytes 0x20 0x01 give 0x120.
uint32_t Le16(const Bytes& bytes, std::size_t at) { return bytes[at] | bytes[at + 1] << 8; }
// Writes the low 16 bits of `value` in the same little-endian order Le16 reads, so Put16 followed
// by Le16 returns the value unchanged.
void Put16(Bytes& bytes, std::size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Where pattern `number`'s header starts in a module the writer wrote.
std::size_t PatternAt(const Bytes& bytes, uint32_t number) {
    std::size_t at = kPatternsStart;
    // Each pattern is a 9-byte header followed by packed data whose length is the 16-bit value at
    // header offset 7. If pattern 0 packs 40 bytes, pattern 1 starts at 336 + 9 + 40 = 385.
    for (uint32_t p = 0; p < number; ++p) at += 9 + Le16(bytes, at + 7);
    return at;
}

// Where the first instrument's header starts.
std::size_t FirstInstrumentAt(const Bytes& bytes) { return PatternAt(bytes, Le16(bytes, 70)); }

// Three 8-row patterns of different notes, two instruments: a looping
// square and a short ramp.
xmw::ModuleDef CleanModule() {
    std::vector<xmw::PatternDef> patterns;
    for (int n = 0; n < 3; ++n) {
        xmw::PatternDef p = fixtures::Pattern(8);
        // Notes go on rows 0, 2, 4 and 6, with the channel rotating by row and pattern number, so
        // no two patterns have equal cells and a damaged pattern can be told from its neighbours.
        for (int row = 0; row < 8; row += 2)
            p.at(row, (row + n) % kChannels, kChannels) = {static_cast<uint8_t>(fixtures::kNoteC4 + n * 5 + row),
                                                           static_cast<uint8_t>(1 + row % 2), 0x30, 0, 0};
        // Row 5 of channel 2 gets a volume slide whose parameter differs per pattern: 0x10, 0x20,
        // then 0x30.
        p.at(5, 2, kChannels) = {0, 0, 0, xm::Effect::volumeSlide, static_cast<uint8_t>(0x10 * (n + 1))};
        patterns.push_back(p);
    }
    xmw::ModuleDef m = fixtures::Module(kChannels, patterns, 4);
    xmw::InstrumentDef ramp;
    std::vector<int8_t> frames;
    // Forty frames stepping by 5 from -100 up to 95, which gives the short ramp.
    for (int i = 0; i < 40; ++i) frames.push_back(static_cast<int8_t>(i * 5 - 100));
    xmw::SampleDef sample;
    sample.data = xmw::Delta8(frames);
    ramp.samples.push_back(sample);
    // Maps every note to sample 0, the ramp's only sample.
    for (uint8_t& s : ramp.sampleMap) s = 0;
    m.instruments.push_back(ramp);
    return m;
}

// What a load left: cells of each pattern and each instrument's bytes.
struct LoadedSong {
    // One byte vector per pattern, copied from the loaded cells at 5 bytes per cell.
    std::vector<std::vector<uint8_t>> patternCells;
    std::vector<std::vector<uint8_t>> instruments;  // fields, then each sample's header and frames
    // Repair texts in the order ModPlayerRepairText reports them.
    std::vector<std::string> repairs;
};

LoadedSong Take(ModPlayer& player) {
    LoadedSong loaded;
    const Song& song = player.song;
    for (uint32_t p = 0; p < song.patternCount; ++p) {
        const Pattern& pattern = song.patterns[p];
        const auto* cells = reinterpret_cast<const uint8_t*>(pattern.cells);
        // A pattern with no cell buffer contributes an empty vector, so it compares equal only to
        // another pattern without cells.
        const std::size_t size = pattern.cells ? std::size_t{pattern.rowCount} * song.channelCount * 5 : 0;
        loaded.patternCells.emplace_back(cells, cells + size);
    }
    for (uint32_t i = 0; i < UsedInstruments(song); ++i) {
        const Instrument& instrument = song.instruments[i];
        const auto* fields = reinterpret_cast<const uint8_t*>(instrument.sampleMap);
        // Copies 208 bytes starting at sampleMap, so any change to those instrument fields after a
        // repair shows up as a byte difference.
        std::vector<uint8_t> bytes(fields, fields + 208);
        for (const Sample* sample : instrument.samples) {
            if (sample == nullptr) continue;
            const auto* block = reinterpret_cast<const uint8_t*>(sample);
            // Takes the Sample struct together with the (length + kSampleSpareValues) 16-bit
            // values read directly after it, so both header fields and frames are compared.
            bytes.insert(bytes.end(), block, block + sizeof(Sample) + (sample->length + kSampleSpareValues) * 2);
        }
        loaded.instruments.push_back(bytes);
    }
    for (int i = 0; i < ModPlayerRepairCount(&player); ++i) {
        const char* text = ModPlayerRepairText(&player, i);
        // A null text is recorded as "(none)" so that the prefix check fails with readable output
        // instead of building a string from a null pointer.
        loaded.repairs.push_back(text != nullptr ? text : "(none)");
    }
    return loaded;
}

struct DamageCase {
    const char* name;
    std::function<Bytes()> damaged;
    std::vector<std::string> repairs;  // each the start of the repair's text, in order
    // Patterns whose loaded cells must equal those from the clean module; patterns the damage
    // reaches are left out.
    std::vector<uint32_t> intactPatterns;
    std::vector<uint32_t> intactInstruments;  // numbered from 0 in both modules
};

// Lets gtest print a failing case by its name instead of dumping the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

Bytes Clean() { return xmw::WriteXm(CleanModule()); }

// The module changed by `change` before it is written.
std::function<Bytes()> Written(std::function<void(xmw::ModuleDef&)> change) {
    // The lambda rebuilds CleanModule on each call, so no case's change leaks into another case.
    return [change] {
        xmw::ModuleDef m = CleanModule();
        change(m);
        return xmw::WriteXm(m);
    };
}

// The clean module's bytes changed by `change`.
std::function<Bytes()> Patched(std::function<void(Bytes&)> change) {
    // Each call starts again from freshly written clean bytes before applying the byte-level
    // change.
    return [change] {
        Bytes bytes = Clean();
        change(bytes);
        return bytes;
    };
}

// A 8-bit sample of `frames` frames, its data there or not.
xmw::SampleDef LongSample(uint32_t frames, uint32_t framesStored) {
    xmw::SampleDef sample;
    sample.data.assign(framesStored, 1);
    sample.lengthBytes = frames;
    return sample;
}

const std::vector<uint32_t> kAllPatterns = {0, 1, 2};
const std::vector<uint32_t> kBothInstruments = {0, 1};

// Expected counts follow from the clean module's 8 rows of 4 channels, which is 32 cells. With 0
// rows read as 64, the pattern needs 256 cells, so 224 lack data; with 300 rows read as 256, it
// needs 1024 cells, so 992 lack data. 2^22 + 10 frames are cut to 4194303, one below 2^22.
const DamageCase kDamageCases[] = {
    {"LastCellAsksForMoreBytesThanThePatternHas",
     Patched([](Bytes& b) { b[PatternAt(b, 2) - 1] = 0x9F; }),
     {"pattern 1: 1 cell past its data, cut"},
     {0, 2},
     kBothInstruments},
    {"FirstCellByteOfAPatternDamaged",
     Patched([](Bytes& b) { b[PatternAt(b, 1) + 9] = 0xFF; }),
     {"pattern 1: "},
     {0, 2},
     kBothInstruments},
    {"RowCount0WithData",
     Patched([](Bytes& b) { Put16(b, PatternAt(b, 1) + 5, 0); }),
     {"pattern 1: 0 rows, played as 64", "pattern 1: 224 cells past its data, cut"},
     {0, 2},
     kBothInstruments},
    {"RowCount300",
     Patched([](Bytes& b) { Put16(b, PatternAt(b, 1) + 5, 300); }),
     {"pattern 1: 300 rows, played as 256", "pattern 1: 992 cells past its data, cut"},
     {0, 2},
     kBothInstruments},
    {"PackedBytesLeftAfterTheCells",
     Patched([](Bytes& b) {
         // Inserts three bytes directly after pattern 0's packed data and raises its packed size
         // by three, so the loader finds bytes left over once the cells are filled.
         const std::size_t at = PatternAt(b, 0);
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(PatternAt(b, 1)), {0x97, 0x98, 0x99});
         Put16(b, at + 7, Le16(b, at + 7) + 3);
     }),
     {"pattern 0: 3 bytes after its cells, skipped"},
     kAllPatterns,
     kBothInstruments},
    // The format's own tracker does not store empty patterns at the end, and
    // plays those the order list names as 64 empty rows: not a repair.
    {"OrderBeyondThePatterns",
     Written([](xmw::ModuleDef& m) {
         // Order 4 names a pattern that is not stored, since only patterns 0 to 2 exist.
         m.orders = {0, 1, 2, 4};
     }),
     {},
     kAllPatterns,
     kBothInstruments},
    {"InstrumentHeaderSize0",
     Patched([](Bytes& b) { std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(FirstInstrumentAt(b)), 4, 0); }),
     {"instrument 1: header size 0, read as 263"},
     kAllPatterns,
     kBothInstruments},
    {"InstrumentHeaderTooShortForItsFields",
     Written([](xmw::ModuleDef& m) { m.instruments[0].headerSize = 100; }),
     {"instrument 1: header size 100, too short for its fields, the rest zero"},
     kAllPatterns,
     {1}},
    {"SampleHeaderSizeDamaged",
     Patched([](Bytes& b) { b[FirstInstrumentAt(b) + 29] = 0x38; }),
     {"instrument 1: sample headers of 56 bytes, read as 40"},
     kAllPatterns,
     kBothInstruments},
    {"LoopOutsideItsSample",
     Written([](xmw::ModuleDef& m) {
         // Loop start 30 plus length 20 ends at frame 50, which is 10 past the ramp's 40 frames
         // and matches the expected repair text.
         m.instruments[1].samples[0].type = 1;
         m.instruments[1].samples[0].loopStartBytes = 30;
         m.instruments[1].samples[0].loopLengthBytes = 20;
     }),
     {"instrument 2 sample 1: loop ends 10 frames past the sample, clamped"},
     kAllPatterns,
     {0}},
    {"SampleLengthBeyondTheEndOfTheFile",
     Written([](xmw::ModuleDef& m) { m.instruments[1].samples[0] = LongSample(300000, 1000); }),
     {"instrument 2 sample 1: 299000 frames past the end of the file, cut"},
     kAllPatterns,
     {0}},
    {"SeventeenSamples",
     Written([](xmw::ModuleDef& m) { m.instruments[0].samples.resize(17, fixtures::SquareSample(20)); }),
     {"instrument 1: 17 samples, the first 16 kept"},
     kAllPatterns,
     {1}},
    {"SampleOf2Pow22FramesWithItsData",
     Written([](xmw::ModuleDef& m) { m.instruments[0].samples[0] = LongSample((1u << 22) + 10, (1u << 22) + 10); }),
     {"instrument 1 sample 1: 4194314 frames, cut to 4194303"},
     kAllPatterns,
     {1}},
};

class DamagedModule : public ::testing::TestWithParam<DamageCase> {};

void ExpectRepairs(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    // ASSERT stops the check when the counts differ, so the loop below never indexes past
    // `actual`.
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i].rfind(expected[i], 0), 0u) << actual[i] << " should start with " << expected[i];
}

// Two seconds through ModPlayerRead, with a jump into every order position.
void Render(ModPlayer& player) {
    // Holds 4800 frames of two int16 values each; each read fills it again.
    std::vector<int16_t> frames(2 * 4800);
    // Twenty reads of 4800 frames render 96000 frames from the start of the song.
    for (int block = 0; block < 20; ++block) ModPlayerRead(&player, frames.data(), 4800);
    ModInfo info;
    ModPlayerGetInfo(&player, &info);
    for (uint32_t order = 0; order < info.songLength; ++order) {
        // Seeks to row 0 of each order position and renders one block there; a failed seek stops
        // the test through ASSERT.
        ASSERT_EQ(ModPlayerSeekOrder(&player, order, 0), MOD_OK);
        ModPlayerRead(&player, frames.data(), 4800);
    }
}

TEST_P(DamagedModule, LoadsMendedSaysWhatWasMendedAndKeepsTheRest) {
    const DamageCase& c = GetParam();
    fixtures::PlayerPtr player = fixtures::NewPlayer();
    const Bytes clean = Clean();
    // The clean module is loaded first to get the baseline that the damaged load is compared with.
    ASSERT_EQ(ModPlayerLoad(player.get(), clean.data(), static_cast<uint32_t>(clean.size()), mfMemory), MOD_OK);
    const LoadedSong intact = Take(*player);
    EXPECT_TRUE(intact.repairs.empty());

    const Bytes damaged = c.damaged();
    // Loads into the same player, replacing the clean song and its repair list.
    ASSERT_EQ(ModPlayerLoad(player.get(), damaged.data(), static_cast<uint32_t>(damaged.size()), mfMemory), MOD_OK);
    const LoadedSong mended = Take(*player);
    ExpectRepairs(mended.repairs, c.repairs);
    for (uint32_t p : c.intactPatterns) EXPECT_EQ(mended.patternCells.at(p), intact.patternCells.at(p)) << p;
    // The index offset is zero when both loads produce the same number of instruments; otherwise
    // the two lists are lined up at their last entries.
    for (uint32_t i : c.intactInstruments)
        EXPECT_EQ(mended.instruments.at(mended.instruments.size() - intact.instruments.size() + i),
                  intact.instruments.at(i))
            << i;
    // Passes on the fatal failures that Render's ASSERTs raise, so the test stops there.
    ASSERT_NO_FATAL_FAILURE(Render(*player));

    fixtures::TempFile file(damaged);
    // The same damaged bytes, read from a path with length 0 and mfFile, must report exactly the
    // same repairs as the load from memory.
    ASSERT_EQ(ModPlayerLoad(player.get(), file.path(), 0, mfFile), MOD_OK);
    EXPECT_EQ(Take(*player).repairs, mended.repairs) << "a file loads as the same bytes in memory";
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedModule, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(RepairReport, NothingIsReportedWithoutASongOrBeyondTheRepairs) {
    fixtures::PlayerPtr player = fixtures::NewPlayer();
    // Both before any load and for a null player, the count is zero and any text is null.
    EXPECT_EQ(ModPlayerRepairCount(player.get()), 0);
    EXPECT_EQ(ModPlayerRepairText(player.get(), 0), nullptr);
    EXPECT_EQ(ModPlayerRepairCount(nullptr), 0);
    EXPECT_EQ(ModPlayerRepairText(nullptr, 0), nullptr);
    // Pattern 1 with 0 rows, which produces the two repairs listed for RowCount0WithData.
    const Bytes damaged = Patched([](Bytes& b) { Put16(b, PatternAt(b, 1) + 5, 0); })();
    ASSERT_EQ(ModPlayerLoad(player.get(), damaged.data(), static_cast<uint32_t>(damaged.size()), mfMemory), MOD_OK);
    EXPECT_EQ(ModPlayerRepairCount(player.get()), 2);
    // Index -1 and index 2 fall outside the valid range 0 to 1, so both return null.
    EXPECT_EQ(ModPlayerRepairText(player.get(), -1), nullptr);
    EXPECT_EQ(ModPlayerRepairText(player.get(), 2), nullptr);
    // A load that fails to open the file also clears the previous song's repairs.
    EXPECT_EQ(ModPlayerLoad(player.get(), "/nonexistent/module.xm", 0, mfFile), MOD_ERR_CANNOT_OPEN);
    EXPECT_EQ(ModPlayerRepairCount(player.get()), 0);
}

// Past 32 repairs the count goes on and the rest are not worded.
TEST(RepairReport, ManyRepairsAreCountedAndTheFirst32Worded) {
    fixtures::PlayerPtr player = fixtures::NewPlayer();
    xmw::ModuleDef m = CleanModule();
    xmw::SampleDef looped = fixtures::SquareSample();
    // Loop start 60 plus length 10 ends at 70, which the expected text reports as 6 frames past
    // the sample.
    looped.loopStartBytes = 60;
    looped.loopLengthBytes = 10;
    // Replaces the instruments with three default ones, each holding sixteen copies of the looping
    // sample.
    m.instruments.assign(3, xmw::InstrumentDef{});
    for (xmw::InstrumentDef& instrument : m.instruments) instrument.samples.assign(16, looped);
    m.instruments[2].samples.resize(8);  // 40 samples, each looping past its end
    const Bytes bytes = xmw::WriteXm(m);
    ASSERT_EQ(ModPlayerLoad(player.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory), MOD_OK);
    EXPECT_EQ(ModPlayerRepairCount(player.get()), 40);
    // Indices 0 to 15 belong to instrument 1, so index 31, the last one worded, is instrument 2's
    // sixteenth sample.
    EXPECT_STREQ(ModPlayerRepairText(player.get(), 31),
                 "instrument 2 sample 16: loop ends 6 frames past the sample, clamped");
    // Index 32 returns null although the count is 40, because only the first 32 repairs carry
    // text.
    EXPECT_EQ(ModPlayerRepairText(player.get(), 32), nullptr);
}

}  // namespace
