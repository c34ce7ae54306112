/*
 * Drives the loader directly on bytes that the xmw writer makes from the small fixture module,
 * often edited after writing. It checks the song and play records, the title and the read position
 * that a load leaves behind. The Loader fixture keeps one loading player for a whole test, so
 * loops call ReleaseSong before their next case, and a later load replaces an earlier song. The
 * cases cover header counts, pattern unpacking, instruments and envelopes, sample lengths, loops
 * and decoding, and truncated or oversized input. Random byte damage is checked against the
 * model's invariants.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "load/source.h"
#include "module_fixtures.h"
#include "song/heap.h"
#include "song/song.h"

using namespace modplayer;
using fixtures::SmallModule;

namespace {

// The fixture's song, play, title, source and player members, and its load and release helpers,
// are used directly by the tests below.
class Loader : public ::testing::Test, protected fixtures::LoadingPlayer {};

// Replaces the first instrument's samples with this one sample, so sample fields can be checked at
// instruments[0].samples[0].
xmw::ModuleDef WithSample(const xmw::SampleDef& sample) {
    xmw::ModuleDef m = SmallModule();
    m.instruments[0].samples = {sample};
    return m;
}

// Zero-filled data of the given byte count with the given type byte; every other field keeps its
// SampleDef default.
xmw::SampleDef SampleOfBytes(uint32_t lengthBytes, uint8_t type) {
    xmw::SampleDef s;
    s.data.assign(lengthBytes, 0);
    s.type = type;
    return s;
}

// All five fields zero is how a cell with nothing stored loads.
bool CellIsEmpty(const NoteCell& cell) {
    return cell.note == 0 && cell.instrument == 0 && cell.volumeCommand == 0 && cell.effect == 0 &&
           cell.effectParam == 0;
}

// --- Header, title and counts ---------------------------------------------

TEST_F(Loader, HeaderFieldsAndPlaybackStartState) {
    xmw::ModuleDef m = SmallModule();
    m.restartPosition = 3;
    m.flags = 0x0101;
    m.speed = 5;
    m.bpm = 150;
    m.orders = {0, 0, 0, 0};
    // Every playback field starts as junk (77, volume 3, slide memory 9), so the checks below
    // prove the load resets them rather than leaving them.
    play.tick = play.samplesLeft = play.patternDelay = play.nextOrder = play.nextRow = 77;
    play.globalVolume = 3;
    play.globalVolumeSlideMemory = 9;
    ASSERT_TRUE(LoadFromMemory(m));
    EXPECT_EQ(song.songLength, 4);
    EXPECT_EQ(song.restartPosition, 3);
    EXPECT_EQ(song.flags, 0x0101);
    EXPECT_EQ(song.defaultSpeed, 5);
    EXPECT_EQ(song.defaultBpm, 150);
    // 800 samples per tick at 150 bpm; 800 × 150 = 120000, which is what the bpm-0 case below
    // expects.
    EXPECT_EQ(play.samplesPerTick, 800u);
    EXPECT_EQ(song.channelCount, 4u);
    EXPECT_EQ(song.patternCount, 1);
    EXPECT_EQ(song.instrumentCount, 1);
    EXPECT_EQ(play.globalVolume, 64);
    EXPECT_EQ(play.speed, 5);
    // Each position and counter is back at 0 after the load.
    for (int32_t field : {play.tick, play.samplesLeft, play.patternDelay, play.nextOrder, play.nextRow})
        EXPECT_EQ(field, 0);
    EXPECT_EQ(play.globalVolumeSlideMemory, 0);
}

TEST_F(Loader, SpeedZeroIsTakenAsIs) {
    xmw::ModuleDef m = SmallModule();
    m.speed = 0;
    m.bpm = 0;
    ASSERT_TRUE(LoadFromMemory(m));
    EXPECT_EQ(play.speed, 0);
    // Speed 0 is kept as 0 rather than replaced, and bpm 0 gives 120000 samples per tick.
    EXPECT_EQ(play.samplesPerTick, 120000u);
}

TEST_F(Loader, TitleKeepsPrintableBytesOnly) {
    // The cases show the kept range: 0x1F, 0x80 and 0xFF are dropped while 0x20 and 0x7F stay. A
    // tab, 0xE9 and an inner NUL are dropped too, and the bytes after them close up, as in "a\0b"
    // giving "ab".
    const std::pair<std::string, std::string> cases[] = {
        {"\x09"
         "AB\xE9"
         "C",
         "ABC"},
        {"abc", "abc"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
        {std::string("\x1F\x20\x7F\x80\xFF", 5), "\x20\x7F"},
        {std::string("a\0b", 3), "ab"},
        {"", ""},
    };
    for (const auto& [name, expected] : cases) {
        xmw::ModuleDef m = SmallModule();
        m.title = name;
        // Filling the buffer with 'x' first lets the loop below prove that every byte past the
        // kept text is zeroed, not left from before.
        std::memset(title, 'x', sizeof title);
        ASSERT_TRUE(LoadFromMemory(m));
        EXPECT_EQ(std::string(title), expected);
        for (std::size_t i = expected.size(); i < sizeof title; ++i) EXPECT_EQ(title[i], 0) << i;
    }
}

TEST_F(Loader, LowBytesOfTheChannelAndInstrumentCountsCount) {
    xmw::ModuleDef m = SmallModule();
    m.instrumentCount = 0x0101;
    // Row 1, channel 0 is cell 4 with 4 channels; it names instrument 2.
    m.patterns[0].at(1, 0, 4) = {1, 2, 0, 0, 0};
    std::vector<uint8_t> bytes = xmw::WriteXm(m);
    // Offset 69 is the high byte of the two-byte channel count at 68, which turns 4 channels into
    // 0x0104.
    bytes[69] = 0x01;  // 0x0104 channels
    ASSERT_TRUE(LoadFromMemory(bytes));
    EXPECT_EQ(song.channelCount, 4u);
    EXPECT_EQ(song.instrumentCount, 0x0101);
    // Instrument numbers are checked against the count's low byte, 1, so instrument 2 reads as 0
    // even though the stored count is 0x0101.
    EXPECT_EQ(song.patterns[0].cells[4].instrument, 0);  // above the low byte, 1
    ASSERT_NE(song.instruments[0].samples[0], nullptr);
}

// Each case changes a good module; `loads` says whether it still loads.
struct CountCase {
    const char* what;
    std::function<void(xmw::ModuleDef&)> change;
    bool loads;
};

TEST_F(Loader, CountChecks) {
    // With only the low byte counting, as in the test above, 0x100 channels reads as 0 and fails,
    // while 64 channels is the highest that loads.
    const CountCase cases[] = {
        {"pattern count 0", [](xmw::ModuleDef& m) { m.patternCount = 0; }, false},
        {"song length 0", [](xmw::ModuleDef& m) { m.songLength = 0; }, false},
        {"song length 256", [](xmw::ModuleDef& m) { m.orders.assign(256, 0); }, true},
        {"song length 257", [](xmw::ModuleDef& m) { m.songLength = 257; }, false},
        {"channels 0", [](xmw::ModuleDef& m) { m.channels = 0; }, false},
        {"channels 0x100", [](xmw::ModuleDef& m) { m.channels = 0x100; }, false},
        {"channels 64", [](xmw::ModuleDef& m) { m.channels = 64; }, true},
        {"channels 65", [](xmw::ModuleDef& m) { m.channels = 65; }, false},
        // The rows below were refused before fields out of range were
        // mended; each now loads with a repair (repair_test.cpp).
        {"rows 0 with data",
         [](xmw::ModuleDef& m) {
             m.patterns[0].rows = 0;
             // A packed size of 1 gives the pattern stored data even though it claims 0 rows.
             m.patterns[0].packedSizeOverride = 1;
         },
         true},
        {"rows 256", [](xmw::ModuleDef& m) { m.patterns[0].rows = 256; }, true},
        {"rows 257 with data", [](xmw::ModuleDef& m) { m.patterns[0].rows = 257; }, true},
        {"16 samples", [](xmw::ModuleDef& m) { m.instruments[0].samples.resize(16); }, true},
        {"17 samples", [](xmw::ModuleDef& m) { m.instruments[0].samples.resize(17); }, true},
        {"sample header 40", [](xmw::ModuleDef& m) { m.instruments[0].sampleHeaderSize = 40; }, true},
        {"sample header 41", [](xmw::ModuleDef& m) { m.instruments[0].sampleHeaderSize = 41; }, true},
        {"sample header 41 without samples",
         [](xmw::ModuleDef& m) {
             // An instrument with no samples but an odd sample header size.
             m.instruments[0].samples.clear();
             m.instruments[0].sampleHeaderSize = 41;
         },
         true},
        {"8-bit length 2^22 - 1", [](xmw::ModuleDef& m) { m.instruments[0].samples[0].lengthBytes = (1u << 22) - 1; },
         true},
        {"8-bit length 2^22", [](xmw::ModuleDef& m) { m.instruments[0].samples[0].lengthBytes = 1u << 22; }, true},
        {"16-bit length 2^23 - 1 bytes",
         [](xmw::ModuleDef& m) {
             // A 16-bit sample whose stored length has no data behind it. 2^23 bytes are 2^22
             // frames, which is just over the limit the damage test below asserts.
             m.instruments[0].samples[0] = SampleOfBytes(0, 0x10);
             m.instruments[0].samples[0].lengthBytes = (1u << 23) - 1;
         },
         true},
        {"16-bit length 2^23 bytes",
         [](xmw::ModuleDef& m) {
             m.instruments[0].samples[0] = SampleOfBytes(0, 0x10);
             m.instruments[0].samples[0].lengthBytes = 1u << 23;
         },
         true},
        {"length 0xFFFFFFFF", [](xmw::ModuleDef& m) { m.instruments[0].samples[0].lengthBytes = 0xFFFFFFFF; }, true},
    };
    for (const CountCase& c : cases) {
        xmw::ModuleDef m = SmallModule();
        c.change(m);
        EXPECT_EQ(LoadFromMemory(m), c.loads) << c.what;
        // A heap exists exactly when the load worked, and a failed load leaves the title empty.
        EXPECT_EQ(song.heap != nullptr, c.loads) << c.what;
        if (!c.loads) {
            EXPECT_STREQ(title, "") << c.what;
        }
        // Each case must start with no song, or a failure could leave the previous case's heap
        // behind.
        ReleaseSong();
    }
}

TEST_F(Loader, HeaderShorterThan336BytesFails) {
    // Everything after the fixed header is missing: the stored pattern reads
    // as empty and the module still loads.
    std::vector<uint8_t> bytes = xmw::WriteXm(SmallModule());
    // 336 bytes is the 60 bytes up to the header-size field plus a 276-byte header ending with the
    // 256-byte order table. The test's name notwithstanding, exactly that much loads, from memory
    // and from a file.
    bytes.resize(336);
    EXPECT_TRUE(LoadFromMemory(bytes));
    EXPECT_TRUE(LoadFromFile(bytes));
    EXPECT_EQ(song.patterns[0].cells, nullptr);
    // One byte less fails from both sources, and so does an empty buffer.
    bytes.resize(335);
    EXPECT_FALSE(LoadFromMemory(bytes));
    EXPECT_FALSE(LoadFromFile(bytes));
    EXPECT_FALSE(LoadFromMemory(std::vector<uint8_t>{}));
}

TEST_F(Loader, HeaderSizeDecidesWherePatternsStart) {
    // A target beyond the module, or negative as a signed number, is ignored
    // and reading continues after the order table.
    for (uint32_t headerSize : {276u, 300u, 0x00200000u, 0x7FFFFFF0u, 0x80000000u, 0xFFFFFF00u}) {
        // 276 and 300 point at real pattern data; 0x00200000 and 0x7FFFFFF0 lie past the end, and
        // 0x80000000 and 0xFFFFFF00 are negative as signed values. Every case must find the same
        // pattern and sample.
        xmw::ModuleDef m = SmallModule();
        m.headerSize = headerSize;
        ASSERT_TRUE(LoadFromMemory(m)) << headerSize;
        EXPECT_EQ(song.patterns[0].rowCount, 8) << headerSize;
        EXPECT_EQ(song.patterns[0].cells[0].note, 49) << headerSize;
        EXPECT_EQ(song.instruments[0].samples[0]->length, 16u) << headerSize;
        ReleaseSong();
    }
}

TEST_F(Loader, HeaderSizeInsideTheOrderTable) {
    // Patterns start at 80, over the order table: the 336-byte read still
    // takes the pattern bytes as orders, and the patterns are read from 80.
    xmw::ModuleDef m = SmallModule();
    // 60 + 20 puts the patterns at 80, which is where the order table itself starts.
    m.headerSize = 20;
    std::vector<uint8_t> bytes = xmw::WriteXm(m);
    ASSERT_TRUE(LoadFromMemory(bytes));
    // The first byte at 80 is the low byte of the pattern header length field, 9.
    EXPECT_EQ(song.orderTable[0], 9);  // the pattern header length
    // Order 9 makes the pattern count 9 + 1 = 10, as in the first case of the next test.
    EXPECT_EQ(song.patternCount, 10);
    EXPECT_EQ(song.patterns[0].cells[0].note, 49);
    EXPECT_EQ(song.instruments[0].samples[0]->length, 16u);
}

// --- Patterns --------------------------------------------------------------

TEST_F(Loader, PatternCountCoversTheOrderList) {
    struct Case {
        std::vector<uint8_t> orders;
        std::optional<uint16_t> songLength;
        uint16_t expectedCount;
    };
    // The count is the highest order within the song length plus one, and never less than the
    // stored patterns. {0, 9, 2} gives 10; {4, 1} gives the stored 5. In {0, 200} with song length
    // 1, only order 0 counts, so it gives 5; {255} gives 256.
    const Case cases[] = {
        {{0, 9, 2}, {}, 10},
        {{4, 1}, {}, 5},
        {{0, 200}, 1, 5},  // entries beyond the song length do not count
        {{255}, {}, 256},
    };
    for (const Case& c : cases) {
        xmw::ModuleDef m = SmallModule();
        // Five stored patterns of 8 rows, all copies of the fixture's pattern 0.
        m.patterns.resize(5, m.patterns[0]);
        m.orders = c.orders;
        m.songLength = c.songLength;
        ASSERT_TRUE(LoadFromMemory(m));
        ASSERT_EQ(song.patternCount, c.expectedCount);
        for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(song.patterns[i].rowCount, 8);
        // Patterns that the order list adds beyond the stored ones get 64 rows of real, empty
        // cells. A pattern stored empty, as the next test shows, has no cells.
        for (uint32_t i = 5; i < song.patternCount; ++i) {
            ASSERT_EQ(song.patterns[i].rowCount, 64) << i;
            ASSERT_NE(song.patterns[i].cells, nullptr) << i;
            for (uint32_t k = 0; k < 64 * 4; ++k) ASSERT_TRUE(CellIsEmpty(song.patterns[i].cells[k])) << i;
        }
        ReleaseSong();
    }
}

TEST_F(Loader, PatternStoredEmptyKeepsItsRowCountAndHasNoCells) {
    // The row count is kept as stored even at 0 or 65535, while no cells are allocated.
    for (uint16_t rows : {0, 64, 300, 65535}) {
        xmw::ModuleDef m = SmallModule();
        xmw::PatternDef empty;
        empty.rows = rows;
        empty.storeEmpty = true;
        m.patterns.insert(m.patterns.begin(), empty);
        m.orders = {0, 1};
        ASSERT_TRUE(LoadFromMemory(m)) << rows;
        EXPECT_EQ(song.patterns[0].rowCount, rows);
        EXPECT_EQ(song.patterns[0].cells, nullptr);
        EXPECT_EQ(song.patterns[1].cells[0].note, 49);  // the next pattern follows the 9-byte header
        ReleaseSong();
    }
}

TEST_F(Loader, CellsUnpackPackedAndRawAlike) {
    for (xmw::CellPacking packing : {xmw::CellPacking::compact, xmw::CellPacking::raw}) {
        xmw::ModuleDef m = SmallModule();
        // The same cells must come out of the packed and the raw encoding.
        m.patterns[0].packing = packing;
        // Cells with just one field set each, one with only the parameter, and one with all five
        // set at high values.
        m.patterns[0].at(2, 1, 4) = {0, 1, 0, 0, 0};
        m.patterns[0].at(2, 2, 4) = {0, 0, 0x10, 0, 0};
        m.patterns[0].at(2, 3, 4) = {0, 0, 0, xm::Effect::extended, 0};
        m.patterns[0].at(4, 0, 4) = {0, 0, 0, 0, 0xFF};
        m.patterns[0].at(4, 1, 4) = {96, 1, 0xFF, xm::Effect::extraFinePortamento, 0x80};
        ASSERT_TRUE(LoadFromMemory(m));
        const NoteCell* cells = song.patterns[0].cells;
        for (uint32_t row = 0; row < 8; ++row)
            for (uint32_t ch = 0; ch < 4; ++ch) {
                xmw::Cell w = m.patterns[0].at(row, ch, 4);
                const NoteCell& c = cells[row * 4 + ch];
                EXPECT_EQ(c.note, w.note);
                EXPECT_EQ(c.instrument, w.instrument);
                EXPECT_EQ(c.volumeCommand, w.volume);
                EXPECT_EQ(c.effect, w.effect);
                EXPECT_EQ(c.effectParam, w.param);
            }
        ReleaseSong();
    }
}

TEST_F(Loader, PackedCellIgnoresBitsFiveAndSix) {
    xmw::ModuleDef m = SmallModule();
    m.channels = 1;
    m.patterns[0] = {};
    m.patterns[0].rows = 2;
    m.patterns[0].at(0, 0, 1) = {50, 0, 0, 0, 0};
    m.patterns[0].at(1, 0, 1) = {0, 0, 0, 0, 7};
    std::vector<uint8_t> bytes = xmw::WriteXm(m);
    // Pattern data starts after the 60-byte intro, the header and the 9-byte pattern header.
    std::size_t data = 60 + m.headerSize + 9;
    // With one channel, 0x81 is the packed flag with the note bit, followed by note 50. The next
    // cell's 0x90 adds only the parameter bit, followed by 7.
    ASSERT_EQ(bytes[data], 0x81);
    ASSERT_EQ(bytes[data + 2], 0x90);
    // Setting bits 5 and 6 in both flag bytes must change nothing, neither the fields nor how many
    // bytes follow.
    bytes[data] = 0xE1;
    bytes[data + 2] = 0xF0;
    ASSERT_TRUE(LoadFromMemory(bytes));
    EXPECT_EQ(song.patterns[0].cells[0].note, 50);
    EXPECT_EQ(song.patterns[0].cells[1].effectParam, 7);
    EXPECT_EQ(song.patterns[0].cells[1].note, 0);
    // The sample still loads whole, so the read position after the pattern stayed where it should.
    EXPECT_EQ(song.instruments[0].samples[0]->length, 16u);
}

TEST_F(Loader, InstrumentNumbersAboveTheCountBecomeZero) {
    for (xmw::CellPacking packing : {xmw::CellPacking::compact, xmw::CellPacking::raw}) {
        xmw::ModuleDef m = SmallModule();
        m.instruments.resize(7);
        m.patterns[0].packing = packing;
        // With 7 instruments, 1 and 7 stay while 8, 200 and 255 exceed the count. The fifth number
        // lands on channel 0 again (4 % 4), so 255 replaces 1.
        const uint8_t numbers[] = {1, 7, 8, 200, 255};
        for (int i = 0; i < 5; ++i) m.patterns[0].at(5, i % 4, 4).instrument = numbers[i];
        // A cell whose instrument is dropped keeps its note and effect fields.
        m.patterns[0].at(6, 0, 4) = {12, 200, 0x20, 1, 2};
        ASSERT_TRUE(LoadFromMemory(m));
        const NoteCell* row5 = song.patterns[0].cells + 5 * 4;
        EXPECT_EQ(row5[0].instrument, 0);  // 255, written last over 1
        EXPECT_EQ(row5[1].instrument, 7);
        EXPECT_EQ(row5[2].instrument, 0);
        EXPECT_EQ(row5[3].instrument, 0);
        const NoteCell& other = song.patterns[0].cells[6 * 4];
        EXPECT_EQ(other.instrument, 0);
        EXPECT_EQ(other.note, 12);
        EXPECT_EQ(other.effectParam, 2);
        ReleaseSong();
    }
}

// --- Memory layout and player records ---------------------------------------

// The song's tables come first from its heap, the playback's voices and
// channels after them; every channel starts on the first voice of its pair.
TEST_F(Loader, SongTablesThenVoicesAndChannelsEachChannelOnItsPair) {
    xmw::ModuleDef m = SmallModule();
    // Orders {0, 3} give 4 patterns; with 5 channels there are 10 voices, two per channel.
    m.channels = 5;
    m.orders = {0, 3};
    ASSERT_TRUE(LoadFromMemory(m));
    auto at = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    // Each region starts no lower than the end of the one before it: patterns, then instruments,
    // then voices, then channels.
    EXPECT_GE(at(song.instruments), at(song.patterns + 4));
    EXPECT_GE(at(play.voices), at(song.instruments + 1));
    EXPECT_GE(at(play.channels), at(play.voices + 10));
    for (uint32_t c = 0; c < 5; ++c) {
        // Channel c points at voice 2c. Only the first voice of each pair starts with stepWhole 1,
        // and no voice starts with a sample.
        EXPECT_EQ(play.channels[c].voice, &play.voices[2 * c]);
        EXPECT_EQ(play.voices[2 * c].stepWhole, 1u);
        EXPECT_EQ(play.voices[2 * c + 1].stepWhole, 0u);
        EXPECT_EQ(play.voices[2 * c].sample, nullptr);
        EXPECT_EQ(play.channels[c].volume, 0);
    }
}

TEST_F(Loader, ModuleWithoutInstrumentsGetsOneEmptyInstrument) {
    xmw::ModuleDef m = SmallModule();
    m.instruments.clear();
    ASSERT_TRUE(LoadFromMemory(m));
    // The count stays 0, but one all-zero instrument exists, so code that indexes instrument 0
    // always finds one.
    EXPECT_EQ(song.instrumentCount, 0);
    ASSERT_NE(song.instruments, nullptr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&song.instruments[0]);
    for (std::size_t i = 0; i < sizeof(Instrument); ++i) ASSERT_EQ(bytes[i], 0) << i;
    // Any instrument number in a cell is above a count of 0 and so reads as 0.
    EXPECT_EQ(song.patterns[0].cells[0].instrument, 0);
}

// --- Instruments -------------------------------------------------------------

TEST_F(Loader, InstrumentFieldsAreReadAndFadeoutDoubled) {
    // Fadeout is doubled within 16 bits: 0x1234 becomes 0x2468, 0x8000 wraps to 0, 0xFFFF becomes
    // 0xFFFE and 0x4000 becomes 0x8000.
    const std::pair<uint16_t, uint16_t> fadeouts[] = {
        {0x8000, 0}, {0x1234, 0x2468}, {0xFFFF, 0xFFFE}, {0x4000, 0x8000}};
    for (const auto& [stored, loaded] : fadeouts) {
        xmw::ModuleDef m = SmallModule();
        xmw::InstrumentDef& ins = m.instruments[0];
        ins.fadeout = stored;
        // Map entries of 20 point past the only sample, yet the map loads unchanged.
        for (int n = 0; n < 96; ++n) ins.sampleMap[n] = static_cast<uint8_t>(n % 3 == 0 ? 0 : 20);
        // The fields after the points are sustain, loop start, loop end and flags, as the
        // expectations below read them back.
        ins.volumeEnvelope = {{{0, 64}, {10, 32}, {20, 0}}, {}, 1, 0, 2, 7};
        ins.panningEnvelope = {{{0, 0}, {5, 64}}, {}, 0, 0, 1, 5};
        ins.vibratoType = 1;
        ins.vibratoSweep = 2;
        ins.vibratoDepth = 3;
        ins.vibratoRate = 4;
        ASSERT_TRUE(LoadFromMemory(m));
        const Instrument& loadedIns = song.instruments[0];
        EXPECT_EQ(loadedIns.fadeout, loaded);
        EXPECT_EQ(0, std::memcmp(loadedIns.sampleMap, ins.sampleMap.data(), 96));
        EXPECT_EQ(loadedIns.volumeEnvelope[1].time, 10);
        EXPECT_EQ(loadedIns.volumeEnvelope[1].level, 32);
        EXPECT_EQ(loadedIns.panningEnvelope[1].level, 64);
        EXPECT_EQ(loadedIns.volumePointCount, 3);
        EXPECT_EQ(loadedIns.panningPointCount, 2);
        EXPECT_EQ(loadedIns.volumeSustainPoint, 1);
        EXPECT_EQ(loadedIns.volumeLoopEnd, 2);
        EXPECT_EQ(loadedIns.volumeEnvelopeFlags, 7);
        EXPECT_EQ(loadedIns.panningLoopEnd, 1);
        EXPECT_EQ(loadedIns.panningEnvelopeFlags, 5);
        EXPECT_EQ(loadedIns.vibratoType, 1);
        EXPECT_EQ(loadedIns.vibratoRate, 4);
        // Only one sample was stored, so the second slot is empty.
        EXPECT_EQ(loadedIns.samples[1], nullptr);
        ReleaseSong();
    }
}

TEST_F(Loader, EnvelopesNeverPointBeyondTheTwelveStoredPoints) {
    struct Case {
        uint8_t pointCount, sustain, loopStart, loopEnd, flags;
        uint8_t expectedCount, expectedFlags;
    };
    // The point count is capped at 12. The sustain bit (2) or loop bit (4) is cleared when its
    // index is not below the count, and fewer than 2 points clear every flag. For example, 255
    // points with sustain 12 and flags 7 load as 12 points with flags 5.
    const Case cases[] = {
        {13, 0, 0, 1, 7, 12, 7},    {255, 11, 5, 11, 7, 12, 7},
        {255, 12, 5, 11, 7, 12, 5},                         // sustain point 12 does not exist
        {4, 4, 0, 1, 3, 4, 1},                              // sustain beyond the points: off
        {4, 3, 0, 3, 7, 4, 7},      {4, 0, 1, 4, 5, 4, 1},  // loop end beyond the points: loop off
        {4, 0, 4, 2, 5, 4, 1},                              // loop start beyond the points: loop off
        {4, 9, 9, 9, 1, 4, 1},                              // indexes only matter for their features
        {1, 0, 0, 0, 7, 1, 0},                              // fewer than 2 points: off
        {0, 0, 0, 0, 1, 0, 0},      {2, 1, 0, 1, 7, 2, 7},
    };
    for (const Case& c : cases) {
        xmw::ModuleDef m = SmallModule();
        for (xmw::EnvelopeDef* e : {&m.instruments[0].volumeEnvelope, &m.instruments[0].panningEnvelope}) {
            // All twelve stored points exist, so only the counts and indexes decide what is kept.
            e->points.assign(12, {1, 2});
            e->pointCount = c.pointCount;
            e->sustain = c.sustain;
            e->loopStart = c.loopStart;
            e->loopEnd = c.loopEnd;
            e->flags = c.flags;
        }
        ASSERT_TRUE(LoadFromMemory(m));
        const Instrument& ins = song.instruments[0];
        EXPECT_EQ(ins.volumePointCount, c.expectedCount) << int(c.pointCount);
        EXPECT_EQ(ins.volumeEnvelopeFlags, c.expectedFlags) << int(c.pointCount) << " " << int(c.sustain);
        EXPECT_EQ(ins.panningPointCount, c.expectedCount);
        EXPECT_EQ(ins.panningEnvelopeFlags, c.expectedFlags);
        ReleaseSong();
    }
}

TEST_F(Loader, ShortInstrumentHeadersMoveTheReadPositionBack) {
    // Two instruments without samples whose 29-byte headers end before the
    // sample header size field, then one whose header ends before the
    // envelope data: every read of the full head moves back again.
    xmw::ModuleDef m = SmallModule();
    xmw::InstrumentDef bare;
    bare.headerSize = 29;
    xmw::InstrumentDef withSample = m.instruments[0];
    // A 100-byte header ends partway through the sample map, so the sample map holds 67 entries.
    withSample.headerSize = 100;
    for (int n = 0; n < 96; ++n) withSample.sampleMap[n] = static_cast<uint8_t>(n);
    m.instruments = {bare, bare, withSample, m.instruments[0]};
    // Row 1, channel 1 is cell 5. Instrument 4 stays because there are 4 instruments, which shows
    // that none of the short headers lost an instrument.
    m.patterns[0].at(1, 1, 4).instrument = 4;
    ASSERT_TRUE(LoadFromMemory(m));
    EXPECT_EQ(song.instruments[0].samples[0], nullptr);
    EXPECT_EQ(song.instruments[1].samples[0], nullptr);
    for (uint32_t i : {2u, 3u}) {
        const Sample* sample = song.instruments[i].samples[0];
        ASSERT_NE(sample, nullptr) << i;
        EXPECT_EQ(sample->length, 16u);
        for (uint32_t f = 0; f < 16; ++f) EXPECT_EQ(sample->data()[f], static_cast<int8_t>(f * 13 - 100) * 256);
    }
    // Header bytes 33..99 of the short header are its sample map.
    for (int n = 0; n < 67; ++n) EXPECT_EQ(song.instruments[2].sampleMap[n], n);
    EXPECT_EQ(song.patterns[0].cells[5].instrument, 4);
}

TEST_F(Loader, LongInstrumentHeadersAreSkipped) {
    xmw::ModuleDef m = SmallModule();
    m.instruments.push_back(m.instruments[0]);
    // Headers longer than the fields are skipped up to their stated size, whether or not samples
    // follow.
    m.instruments[0].headerSize = 400;
    m.instruments[1].samples.clear();
    m.instruments[1].headerSize = 250;
    m.instruments.push_back(SmallModule().instruments[0]);
    ASSERT_TRUE(LoadFromMemory(m));
    EXPECT_EQ(song.instruments[0].samples[0]->length, 16u);
    EXPECT_EQ(song.instruments[1].samples[0], nullptr);
    ASSERT_NE(song.instruments[2].samples[0], nullptr);
    EXPECT_EQ(song.instruments[2].samples[0]->data()[1], static_cast<int8_t>(13 - 100) * 256);
    // The read ends exactly at the end of the module, so each skip landed on the next instrument.
    EXPECT_EQ(source.position, xmw::WriteXm(m).size());
}

// --- Samples -------------------------------------------------------------------

TEST_F(Loader, SampleLengthsAndLoopsInFrames) {
    struct Case {
        const char* what;
        uint8_t type;
        uint32_t lengthBytes, loopStartBytes, loopLengthBytes;
        uint32_t length, loopStart, loopLength;
        uint8_t loopType;
    };
    const Case cases[] = {
        {"16-bit forward", 0x11, 1000, 200, 600, 500, 100, 300, 1},
        {"16-bit odd bytes", 0x12, 1001, 201, 601, 500, 100, 300, 2},
        {"8-bit forward", 0x01, 100, 10, 20, 100, 10, 20, 1},
        {"ping-pong", 0x02, 100, 10, 90, 100, 10, 90, 2},
        {"type 3 kept", 0x03, 100, 10, 20, 100, 10, 20, 3},
        {"no loop type", 0x00, 100, 10, 20, 100, 0, 100, 0},
        {"loop start beyond the end", 0x01, 100, 150, 20, 100, 0, 100, 0},
        {"loop start at the end", 0x02, 100, 100, 20, 100, 0, 100, 0},
        {"loop length beyond the end", 0x01, 100, 40, 100, 100, 40, 60, 1},
        {"loop length 0", 0x01, 100, 40, 0, 100, 0, 100, 0},
        {"huge loop values", 0x01, 100, 0xFFFFFFF0, 0xFFFFFFF0, 100, 0, 100, 0},
        {"huge loop length", 0x01, 100, 50, 0xFFFFFFFF, 100, 50, 50, 1},
        {"upper type bits ignored", 0xE1, 100, 10, 20, 100, 10, 20, 1},
        {"empty sample", 0x01, 0, 0, 10, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        xmw::SampleDef s = SampleOfBytes(c.lengthBytes, c.type);
        s.loopStartBytes = c.loopStartBytes;
        s.loopLengthBytes = c.loopLengthBytes;
        s.volume = 40;
        s.finetune = -16;
        s.panning = 200;
        s.relativeNote = -12;
        ASSERT_TRUE(LoadFromMemory(WithSample(s))) << c.what;
        const Sample& sample = *song.instruments[0].samples[0];
        EXPECT_EQ(sample.length, c.length) << c.what;
        EXPECT_EQ(sample.loopStart, c.loopStart) << c.what;
        EXPECT_EQ(sample.loopLength, c.loopLength) << c.what;
        EXPECT_EQ(sample.loopType, c.loopType) << c.what;
        EXPECT_EQ(sample.is16Bit, (c.type & 0x10) ? 1 : 0) << c.what;
        EXPECT_EQ(sample.volume, 40);
        EXPECT_EQ(sample.finetune, -16);
        EXPECT_EQ(sample.panning, 200);
        EXPECT_EQ(sample.relativeNote, -12);
        EXPECT_EQ(sample.packing, 0);
        // A 16-bit sample with an odd byte length leaves its last byte unread: 1001 bytes stop one
        // short of the end. The mask keeps the flag bit alone, so 0xE1 counts as 8-bit here.
        EXPECT_EQ(source.position, xmw::WriteXm(WithSample(s)).size() - (c.lengthBytes & 1 & (c.type >> 4))) << c.what;
        ReleaseSong();
    }
}

// Expected frames: the stored frames widened, three zero spare values, and
// the value after the loop end.
std::vector<int16_t> WithLoopFixUp(std::vector<int16_t> frames, uint8_t loopType, uint32_t loopStart,
                                   uint32_t loopLength) {
    // A forward loop over frames 2..4 of 8 sets frame 5 to frame 2. A ping-pong loop sets it to
    // frame 4. Frame 5 is a stored frame there, not a spare.
    frames.resize(frames.size() + kSampleSpareValues, 0);
    uint32_t end = loopStart + loopLength;
    if (loopType == 1) frames[end] = frames[loopStart];
    if (loopType == 2) frames[end] = frames[end - 1];
    // A loop that ends with the sample continues in the second spare value
    // too, for the cubic interpolation.
    const bool secondIsSpare = end + kSampleSpareValues == frames.size() && loopLength >= 2;
    if (secondIsSpare && loopType == 1) frames[end + 1] = frames[loopStart + 1];
    if (secondIsSpare && loopType == 2) frames[end + 1] = frames[end - 2];
    return frames;
}

std::vector<int16_t> LoadedFrames(const Sample& sample) {
    // The stored frames plus the spare values after them.
    return std::vector<int16_t>(sample.data(), sample.data() + sample.length + kSampleSpareValues);
}

// Sample headers are read as the 40 bytes of their fields whatever size the
// instrument gives them, as trackers wrote them (some wrote 0 or 18 there):
// 40-byte headers behind another size load as with 40, and the size is
// noted as a repair.
TEST_F(Loader, SampleHeadersAreReadWholeWhateverSizeTheInstrumentSays) {
    xmw::ModuleDef m = SmallModule();
    xmw::SampleDef& s = m.instruments[0].samples[0];
    s.volume = 50;
    s.panning = 99;
    s.type = 1;
    s.loopLengthBytes = 8;
    const std::vector<uint8_t> clean = xmw::WriteXm(m);
    ASSERT_TRUE(LoadFromMemory(clean));
    const std::vector<int16_t> cleanFrames = LoadedFrames(*song.instruments[0].samples[0]);
    // The field is in the only instrument's header, before one 40-byte sample
    // header and 16 bytes of data.
    const std::size_t field = clean.size() - 16 - 40 - 263 + 29;
    for (uint32_t size : {0u, 12u, 18u, 41u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> bytes = clean;
        // Writes the size little-endian over the four bytes of the field.
        for (int i = 0; i < 4; ++i) bytes[field + i] = static_cast<uint8_t>(size >> (8 * i));
        ASSERT_TRUE(LoadFromMemory(bytes)) << size;
        const Sample& sample = *song.instruments[0].samples[0];
        EXPECT_EQ(sample.length, 16u) << size;
        EXPECT_EQ(sample.volume, 50) << size;
        EXPECT_EQ(sample.panning, 99) << size;
        EXPECT_EQ(sample.loopType, 1) << size;
        EXPECT_EQ(LoadedFrames(sample), cleanFrames) << size;
        EXPECT_EQ(source.position, clean.size()) << size;
        // Each odd size is noted exactly once as a repair, while the load itself matches the clean
        // one.
        EXPECT_EQ(player->loading.repairs.count, 1u) << size;
        ReleaseSong();
    }
}

TEST_F(Loader, DeltaSamplesDecodeWithLoopFixUps) {
    const std::vector<int8_t> frames8 = {10, -20, 30, 127, -128, 5, 0, -1};
    const std::vector<int16_t> frames16 = {1000, -32768, 32767, -1, 0, 12345, -30000, 77};
    struct Case {
        bool sixteen;
        uint8_t loopType;
        uint32_t loopStart, loopLength;  // frames
    };
    const Case cases[] = {
        {false, 0, 0, 0}, {false, 1, 2, 3}, {false, 1, 3, 5}, {false, 2, 2, 3}, {false, 2, 0, 8}, {false, 3, 2, 3},
        {true, 0, 0, 0},  {true, 1, 1, 4},  {true, 1, 0, 8},  {true, 2, 5, 3},  {true, 2, 6, 1},  {true, 3, 0, 8},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> widened;
        xmw::SampleDef s;
        if (c.sixteen) {
            widened = frames16;
            s.data = xmw::Delta16(frames16);
        } else {
            for (int8_t f : frames8) widened.push_back(static_cast<int16_t>(f * 256));
            s.data = xmw::Delta8(frames8);
        }
        uint32_t bytesPerFrame = c.sixteen ? 2 : 1;
        s.type = static_cast<uint8_t>(c.loopType | (c.sixteen ? 0x10 : 0));
        s.loopStartBytes = c.loopStart * bytesPerFrame;
        s.loopLengthBytes = c.loopLength * bytesPerFrame;
        ASSERT_TRUE(LoadFromMemory(WithSample(s)));
        const Sample& sample = *song.instruments[0].samples[0];
        // A loop length of 0 turns the loop off, whatever the type asks for.
        uint8_t loopType = c.loopLength == 0 ? 0 : c.loopType;
        EXPECT_EQ(LoadedFrames(sample), WithLoopFixUp(widened, loopType, c.loopStart, c.loopLength))
            << c.sixteen << " loop type " << int(c.loopType) << " " << c.loopStart << "+" << c.loopLength;
        ReleaseSong();
    }
}

TEST_F(Loader, FourBitPackedSamplesDecodeThroughTheDeltaTable) {
    // Deltas 3i - 20; packed bytes 0x21 0x43 0x05 hold indexes 1 2 3 4 5 0.
    std::vector<uint8_t> stored;
    for (int i = 0; i < 16; ++i) stored.push_back(static_cast<uint8_t>(3 * i - 20));
    stored.insert(stored.end(), {0x21, 0x43, 0x05});
    const std::vector<int16_t> levels = {-17, -31, -42, -50, -55, -75};
    struct Case {
        uint8_t type;
        uint32_t lengthBytes;
        uint32_t frames;
    };
    // An odd length decodes its extra frame into the first spare value; the
    // packing is used whatever the 16-bit flag says.
    const Case cases[] = {{0x00, 5, 5}, {0x00, 6, 6}, {0x10, 10, 5}, {0x10, 11, 5}};
    for (const Case& c : cases) {
        xmw::SampleDef s;
        s.data = stored;
        s.lengthBytes = c.lengthBytes;
        s.type = c.type;
        // With this reserved byte, the data is read as a table plus nibbles, and the byte is kept
        // in sample.packing.
        s.reserved = 0xAD;
        ASSERT_TRUE(LoadFromMemory(WithSample(s)));
        const Sample& sample = *song.instruments[0].samples[0];
        ASSERT_EQ(sample.length, c.frames);
        EXPECT_EQ(sample.packing, 0xAD);
        std::vector<int16_t> expected;
        for (int16_t level : levels) expected.push_back(static_cast<int16_t>(level * 256));
        expected.resize(c.frames + kSampleSpareValues, 0);
        EXPECT_EQ(LoadedFrames(sample), expected) << c.lengthBytes;
        ReleaseSong();
    }
}

TEST_F(Loader, FourBitPackedLevelsWrapAtEightBits) {
    xmw::SampleDef s;
    s.data.assign(16, 0);
    s.data[1] = 100;
    s.data.insert(s.data.end(), {0x11, 0x11});
    s.lengthBytes = 4;
    s.reserved = 0xAD;
    s.type = 1;
    // In 8-bit frames, the loop runs over frames 1..2, so frame 3 takes frame 1's value.
    s.loopStartBytes = 1;
    s.loopLengthBytes = 2;
    ASSERT_TRUE(LoadFromMemory(WithSample(s)));
    const Sample& sample = *song.instruments[0].samples[0];
    // 100, 200 -> -56, 300 -> 44, 400 -> -112; forward loop 1..2, value 3 = value 1.
    EXPECT_EQ(LoadedFrames(sample), (std::vector<int16_t>{100 * 256, -56 * 256, 44 * 256, -56 * 256, 0, 0, 0}));
}

// --- Bad and oversized modules -------------------------------------------------

TEST_F(Loader, TruncatedModuleReadsMissingBytesAsZero) {
    xmw::ModuleDef m = SmallModule();
    m.patterns[0].packing = xmw::CellPacking::raw;
    for (int row = 0; row < 8; ++row) m.patterns[0].at(row, 0, 4) = {static_cast<uint8_t>(row + 1), 1, 0x10, 0, 0};
    std::vector<uint8_t> whole = xmw::WriteXm(m);
    // Raw cells take 5 bytes each after the 9-byte pattern header, and the 16 bytes of 8-bit
    // sample data end the module.
    std::size_t patternData = 60 + m.headerSize + 9;
    std::size_t sampleData = whole.size() - 16;
    // Every length from the bare fixed header to the whole module must still load.
    for (std::size_t size = 336; size <= whole.size(); ++size) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_TRUE(LoadFromMemory(bytes)) << size;
        if (size >= patternData && size < sampleData) {
            const NoteCell* cells = song.patterns[0].cells;
            ASSERT_NE(cells, nullptr) << size;
            // The cell that the cut falls inside may be partly set, so only cells after it must be
            // empty. With 12 bytes of cells, for example, cells 3 to 31 are checked.
            std::size_t cellsRead = (size - patternData) / 5;
            for (std::size_t i = cellsRead + 1; i < 32; ++i) ASSERT_TRUE(CellIsEmpty(cells[i])) << size << " " << i;
        }
        if (size >= sampleData) {
            // Missing deltas are zero: the level holds.
            const Sample& sample = *song.instruments[0].samples[0];
            // With 3 data bytes read, frames 3 to 15 must all equal frame 2. With none read, every
            // frame is 0.
            std::size_t framesRead = size - sampleData;
            for (std::size_t f = framesRead; f < 16; ++f)
                ASSERT_EQ(sample.data()[f], framesRead == 0 ? 0 : sample.data()[framesRead - 1]) << size << " " << f;
        }
        ReleaseSong();
    }
}

TEST_F(Loader, TruncatedModuleLoadsTheSameFromAFile) {
    std::vector<uint8_t> whole = xmw::WriteXm(SmallModule());
    for (std::size_t size :
         {std::size_t{345}, std::size_t{400}, whole.size() - 300, whole.size() - 20, whole.size() - 5}) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_TRUE(LoadFromMemory(bytes)) << size;
        auto frames = [this] {
            const Sample* sample = song.instruments[0].samples[0];
            // At the shortest sizes, the sample may not exist at all, which counts as no frames.
            return sample == nullptr ? std::vector<int16_t>{} : LoadedFrames(*sample);
        };
        std::vector<NoteCell> cells(song.patterns[0].cells, song.patterns[0].cells + 32);
        std::vector<int16_t> framesFromMemory = frames();
        ASSERT_TRUE(LoadFromFile(bytes)) << size;
        // Patterns and frames loaded from the file must equal those loaded from memory.
        EXPECT_EQ(0, std::memcmp(cells.data(), song.patterns[0].cells, 32 * sizeof(NoteCell))) << size;
        EXPECT_EQ(framesFromMemory, frames()) << size;
        ReleaseSong();
    }
}

TEST_F(Loader, ModuleAskingForMoreThanTheMemoryBudgetFails) {
    // Two instruments of 16 samples of 2^22 - 1 frames want 32 x 8 MiB and a
    // little more. The sample data of both is really there (zero pages of an
    // anonymous mapping): a long sample whose data the file lacks would be
    // cut to what it holds.
    constexpr uint32_t kFrames = (1u << 22) - 1;
    xmw::ModuleDef m = SmallModule();
    xmw::SampleDef huge;
    // The bytes of an 8-bit sample are its frames, so each sample has 2^22 − 1 frames.
    huge.lengthBytes = kFrames;
    m.instruments[0].samples.assign(16, huge);
    // headSize ends after instrument 0's sample headers, where its sample data must go.
    std::size_t headSize = xmw::WriteXm(m).size();
    m.instruments.push_back(m.instruments[0]);
    std::vector<uint8_t> whole = xmw::WriteXm(m);
    std::vector<uint8_t> tail(whole.begin() + static_cast<std::ptrdiff_t>(headSize), whole.end());
    // The head, instrument 0's 16 × (2^22 − 1) data bytes, then instrument 1's headers, then its
    // own data. The mapping is zero-filled, so only the header parts need copying.
    std::size_t size = headSize + 16u * kFrames + tail.size() + 16u * kFrames;
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<uint8_t*>(mapping);
    std::memcpy(bytes, whole.data(), headSize);
    std::memcpy(bytes + headSize + 16u * kFrames, tail.data(), tail.size());
    EXPECT_FALSE(LoadSong(bytes, static_cast<uint32_t>(size), mfMemory));
    // The failure is reported as the budget and leaves no heap or patterns behind.
    EXPECT_EQ(LastLoadFailure(), LoadFailure::overMemoryBudget);
    EXPECT_EQ(song.heap, nullptr);
    EXPECT_EQ(song.patterns, nullptr);
    munmap(mapping, size);
}

TEST_F(Loader, LoadingReplacesTheSongAndReleaseForgetsIt) {
    xmw::ModuleDef first = SmallModule();
    first.title = "first";
    ASSERT_TRUE(LoadFromMemory(first));
    Heap* firstHeap = song.heap;
    ASSERT_TRUE(LoadFromMemory(SmallModule()));
    // The second load's title replaces the first's.
    EXPECT_STREQ(title, "small");
    EXPECT_NE(song.heap, nullptr);
    (void)firstHeap;
    ReleaseSong();
    // After release, the heap, title, tables, voices and channels are all cleared.
    EXPECT_EQ(song.heap, nullptr);
    EXPECT_STREQ(title, "");
    EXPECT_EQ(song.patterns, nullptr);
    EXPECT_EQ(song.instruments, nullptr);
    EXPECT_EQ(play.voices, nullptr);
    EXPECT_EQ(play.channels, nullptr);
}

}  // namespace

namespace {

// Arbitrary damage to a good module: whatever the loader makes of it, it
// stays inside its buffers (the sanitizer build checks) and the model it
// accepts keeps its invariants.
TEST_F(Loader, DamagedModulesKeepTheModelConsistent) {
    xmw::ModuleDef m = SmallModule();
    m.instruments.push_back(m.instruments[0]);
    m.instruments[1].samples[0].type = 0x12;
    m.instruments[1].samples[0].loopLengthBytes = 6;
    std::vector<uint8_t> good = xmw::WriteXm(m);
    // A fixed seed makes the 2000 damaged modules the same on every run.
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = good;
        // Overwrites one to four random bytes with random values; positions may repeat.
        int damage = 1 + static_cast<int>(random() % 4);
        for (int d = 0; d < damage; ++d) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        // Modules that are refused have nothing to check.
        if (!LoadFromMemory(bytes)) continue;
        // A count whose low byte is 0 still has the one empty instrument, hence at least 1.
        for (uint32_t i = 0; i < std::max(song.instrumentCount & 0xFFu, 1u); ++i)
            for (const Sample* s : song.instruments[i].samples) {
                if (s == nullptr) continue;
                // Any sample accepted is under 2^22 frames and its loop fits inside it. A sample
                // without a loop spans its whole length.
                ASSERT_LT(s->length, 1u << 22) << round;
                ASSERT_LE(s->loopStart + s->loopLength, s->length) << round;
                ASSERT_TRUE(s->loopType != 0 || (s->loopStart == 0 && s->loopLength == s->length)) << round;
            }
        for (uint32_t i = 0; i < song.patternCount; ++i)
            for (uint32_t k = 0; song.patterns[i].cells != nullptr && k < song.patterns[i].rowCount * song.channelCount;
                 ++k)
                ASSERT_LE(song.patterns[i].cells[k].instrument, song.instrumentCount & 0xFFu) << round;
        ReleaseSong();
    }
}

}  // namespace
