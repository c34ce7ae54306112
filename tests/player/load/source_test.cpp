/*
 * Checks the byte sources that the module loader reads through. SelectSource picks open, read and
 * close functions from the flags and puts the position back to 0. OpenSource must succeed before a
 * song can be read. ReadSource copies bytes and moves the position by the requested count, even
 * past the end, and SourceSeek moves it within limits that differ by kind of source. Memory, file
 * and named-resource sources are covered; the file source is watched through its observer of the
 * 8192-byte block reads it makes. The last tests load one module through every kind of source with
 * LoadSong and check that a failed load leaves no song behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "load/file_source.h"
#include "load/resources.h"
#include "load/source.h"
#include "module_fixtures.h"
#include "song/song.h"

using namespace modplayer;

namespace {

// Each test reads through a source of its own.
class SourceTest : public ::testing::Test {
protected:
    // Closes only a source that a test selected; SelectSource sets readers, so a test that never
    // selects one leaves nothing to close.
    void TearDown() override {
        if (source.readers != nullptr) CloseSource(source);
    }
    // Value-initialised, so readers starts null and TearDown can tell whether a source was ever
    // selected.
    Source source{};
};

// These subclasses only give each group of tests its own suite name over the shared source.
class MemorySource : public SourceTest {};
class SourceSeeking : public SourceTest {};
class SelectingSource : public SourceTest {};
class Resources : public SourceTest {};
// Song loading goes through the LoadingPlayer fixture, whose title, song, source, LoadSong and
// ReleaseSong the tests below use unqualified.
class SongSources : public ::testing::Test, protected fixtures::LoadingPlayer {};

// Fills a buffer with bytes that change from one to the next and from one 256-byte stretch to the
// next, so a copy from the wrong offset shows: byte 0 is 3, byte 1 is 10, and byte 256 is 1796 mod
// 256 = 4, not 3.
std::vector<uint8_t> Numbered(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256 + 3);
    return bytes;
}

// A memory read past the end returns only the 100 bytes there and leaves the other 236 bytes of
// the destination as they were, yet moves the position the full 336. A later read at that position
// returns 0 and moves nothing.
TEST_F(MemorySource, ReadPastTheEndCopiesWhatIsLeftAndMovesOn) {
    std::vector<uint8_t> module = Numbered(100);
    SelectSource(source, module.data(), 100, mfMemory);
    ASSERT_TRUE(OpenSource(source));
    std::vector<uint8_t> destination(336, 0xCC);
    EXPECT_EQ(ReadSource(source, destination.data(), 336), 100);
    EXPECT_EQ(0, std::memcmp(destination.data(), module.data(), 100));
    for (std::size_t i = 100; i < 336; ++i) ASSERT_EQ(destination[i], 0xCC) << i;
    EXPECT_EQ(source.position, 336u);

    uint8_t nine[9];
    std::memset(nine, 0xAB, sizeof nine);
    EXPECT_EQ(ReadSource(source, nine, 9), 0);
    for (uint8_t b : nine) EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(source.position, 336u);
}

TEST_F(MemorySource, NonPositiveCountsDoNothing) {
    std::vector<uint8_t> module = Numbered(100);
    SelectSource(source, module.data(), 100, mfMemory);
    // There is no OpenSource here: the seek and the reads below act on the selected memory source
    // as it stands.
    SourceSeek(source, 10, false);
    uint8_t b = 0xEE;
    // Zero, negative and the most negative count must neither write nor move the position, so none
    // of them may pass as a large unsigned count.
    for (int32_t count : {0, -1, INT32_MIN}) {
        EXPECT_EQ(ReadSource(source, &b, count), 0);
        EXPECT_EQ(b, 0xEE);
        EXPECT_EQ(source.position, 10u);
    }
}

TEST_F(MemorySource, NullAddressDoesNotOpen) {
    SelectSource(source, nullptr, 100, mfMemory);
    EXPECT_FALSE(OpenSource(source));
}

// Offsets travel as uint32_t; a backward relative seek is written as the two's complement of its
// distance, so -20 becomes 0xFFFFFFEC.
struct SeekCase {
    uint32_t start;
    uint32_t offset;
    bool relative;
    uint32_t expected;
};

// A memory source takes a target from 0 up to and including its size and ignores any other,
// leaving the position where it was. From 50, a relative -51 would land on -1 and is ignored, and
// an absolute 0x80000000 counts as negative.
TEST_F(SourceSeeking, AcceptsTargetsUpToTheSizeOnly) {
    const SeekCase cases[] = {
        {0, 100, false, 100},                        // exactly the size
        {0, 101, false, 0},                          // one past it
        {50, 0x80000000u, false, 50},                // negative as a signed target
        {50, 30, true, 80},                          // forward
        {50, static_cast<uint32_t>(-20), true, 30},  // backward
        {50, static_cast<uint32_t>(-50), true, 0},   // back to the start
        {50, static_cast<uint32_t>(-51), true, 50},  // before the start
        {50, 51, true, 50},                          // past the end
    };
    std::vector<uint8_t> module(100);
    for (const SeekCase& c : cases) {
        // SelectSource puts the position back to 0, so each case sets its start position after
        // selecting.
        SelectSource(source, module.data(), 100, mfMemory);
        source.position = c.start;
        SourceSeek(source, c.offset, c.relative);
        EXPECT_EQ(source.position, c.expected) << c.start << " " << c.offset << " " << c.relative;
    }
}

// A file source is selected with size 0 yet accepts 0x7FFFFFFF, the largest non-negative signed
// target; only the negative target 0x80000000 is refused.
TEST_F(SourceSeeking, AFileAcceptsEveryNonNegativeTarget) {
    std::vector<uint8_t> bytes = Numbered(10);
    fixtures::TempFile file(bytes);
    SelectSource(source, file.path(), 0, mfFile);
    ASSERT_TRUE(OpenSource(source));
    SourceSeek(source, 0x7FFFFFFF, false);
    EXPECT_EQ(source.position, 0x7FFFFFFFu);
    SourceSeek(source, 0x80000000u, false);
    EXPECT_EQ(source.position, 0x7FFFFFFFu);
    CloseSource(source);
}

// The cases show this precedence: mfMemory wins over mfFile, mfFile comes next, and every other
// flag set, with or without mfResource, selects the resource readers. The resource source reads
// through MemoryRead.
TEST_F(SelectingSource, FlagsChooseTheReaders) {
    const std::pair<uint32_t, SourceReaders> cases[] = {
        {mfMemory, {MemoryOpen, MemoryRead, nullptr}},
        {mfMemory | mfFile, {MemoryOpen, MemoryRead, nullptr}},
        {mfMemory | mfNoLoop | mfSuspended, {MemoryOpen, MemoryRead, nullptr}},
        {mfFile, {FileOpen, FileRead, FileClose}},
        {mfFile | mfNoLoop, {FileOpen, FileRead, FileClose}},
        {mfResource, {ResourceOpen, MemoryRead, nullptr}},
        {mfNoLoop, {ResourceOpen, MemoryRead, nullptr}},
        {mfSuspended, {ResourceOpen, MemoryRead, nullptr}},
    };
    for (const auto& [flags, readers] : cases) {
        SelectSource(source, "x", 7, flags);
        EXPECT_EQ(source.readers->open, readers.open) << flags;
        EXPECT_EQ(source.readers->read, readers.read) << flags;
        // Memory and resource sources get a close function whose identity is not checked, but it
        // may never be null.
        if (readers.close != nullptr) {
            EXPECT_EQ(source.readers->close, readers.close) << flags;
        }
        EXPECT_NE(source.readers->close, nullptr);
        EXPECT_EQ(source.position, 0u);
    }
}

// Each (offset, count) pair is one read from the file. The log is kept at namespace scope so that
// the plain function RecordFileRead can reach it.
std::vector<std::pair<uint32_t, uint32_t>> fileReads;
void RecordFileRead(uint32_t offset, uint32_t count) { fileReads.emplace_back(offset, count); }

class FileSource : public SourceTest {
protected:
    // The log is cleared for each test, so one test's reads never show in another's log.
    void SetUp() override { fileReads.clear(); }
    using Reads = std::vector<std::pair<uint32_t, uint32_t>>;
};

// The size passed to SelectSource is not kept for a file, which reports 0xFFFFFFFF once open. A
// 100-byte read still loads all of block 0 into the cache. The single bytes read last, at 20100
// and 24575, lie in block 2 (16384 to 24575), which the big read left cached, so they cost no file
// read.
TEST_F(FileSource, ReadsWholeBlocksDirectlyAndTheRestThroughTheCache) {
    std::vector<uint8_t> bytes = Numbered(30000);
    fixtures::TempFile file(bytes);
    SelectSource(source, file.path(), 12345, mfFile);
    source.fileReadObserver = RecordFileRead;
    ASSERT_TRUE(OpenSource(source));
    EXPECT_EQ(source.size, 0xFFFFFFFFu);

    std::vector<uint8_t> head(100);
    EXPECT_EQ(ReadSource(source, head.data(), 100), 100);
    EXPECT_EQ(fileReads, (Reads{{0, 8192}}));

    fileReads.clear();
    std::vector<uint8_t> big(20000);
    EXPECT_EQ(ReadSource(source, big.data(), 20000), 20000);
    // 8092 bytes from the cached block 0, block 1 straight into the
    // destination, block 2 into the cache, 3716 bytes from there.
    EXPECT_EQ(fileReads, (Reads{{8192, 8192}, {16384, 8192}}));
    EXPECT_EQ(source.position, 20100u);
    EXPECT_EQ(0, std::memcmp(big.data(), bytes.data() + 100, big.size()));

    fileReads.clear();
    uint8_t one = 0;
    for (uint32_t at : {20100u, 24575u}) {
        source.position = at;
        ReadSource(source, &one, 1);
        EXPECT_EQ(one, bytes[at]);
    }
    EXPECT_TRUE(fileReads.empty());
}

// A read of 16384 bytes from 0 covers blocks 0 and 1 whole and goes into the destination in one
// file read. Block 2, the block after the read's end, is read into the cache all the same.
TEST_F(FileSource, ReadsEndingOnABlockBoundaryStillFillTheCache) {
    std::vector<uint8_t> bytes = Numbered(30000);
    fixtures::TempFile file(bytes);
    SelectSource(source, file.path(), 0, mfFile);
    source.fileReadObserver = RecordFileRead;
    ASSERT_TRUE(OpenSource(source));
    std::vector<uint8_t> buffer(16384);
    EXPECT_EQ(ReadSource(source, buffer.data(), 16384), 16384);
    EXPECT_EQ(fileReads, (Reads{{0, 16384}, {16384, 8192}}));
    EXPECT_EQ(0, std::memcmp(buffer.data(), bytes.data(), buffer.size()));
}

// Bytes past the end of the file come back as zero but are not counted in the result, and the
// position still moves by the whole count. For example, 100 bytes at 29990 return 10, with 90
// zeros after them, and leave the position at 30090.
TEST_F(FileSource, BytesPastTheEndOfTheFileReadAsZero) {
    std::vector<uint8_t> bytes = Numbered(30000);
    fixtures::TempFile file(bytes);
    SelectSource(source, file.path(), 0, mfFile);
    source.fileReadObserver = RecordFileRead;
    ASSERT_TRUE(OpenSource(source));
    const std::pair<uint32_t, int32_t> cases[] = {{29990, 100}, {40000, 9}, {8000, 30000}};
    for (const auto& [at, count] : cases) {
        std::vector<uint8_t> buffer(count, 0xCC);
        SourceSeek(source, at, false);
        // The expected count is the number of bytes between the start of the read and the end of
        // the file, capped at the request: 8000 plus 30000 gives 22000.
        int32_t inFile = at < bytes.size() ? static_cast<int32_t>(bytes.size() - at) : 0;
        if (inFile > count) inFile = count;
        EXPECT_EQ(ReadSource(source, buffer.data(), count), inFile) << at;
        for (int32_t i = 0; i < count; ++i) ASSERT_EQ(buffer[i], i < inFile ? bytes[at + i] : 0) << at << " + " << i;
        EXPECT_EQ(source.position, at + static_cast<uint32_t>(count));
    }
}

// Offsets are 32 bits wide: a file reaches up to 4 GiB, on 32-bit builds
// too, where the system's own file offsets may be narrower. The file is
// sparse: only the marks take room on disk.
TEST_F(FileSource, ReadsAcrossTheWhole32BitRangeOfAFileOver2GiB) {
    const std::vector<uint8_t> module = Numbered(100);
    const std::vector<uint8_t> mark = {'M', 'A', 'R', 'K', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The marks straddle the 2 GiB boundary (8 bytes on each side), straddle the block boundary at
    // 0x80002000 just past it, and fill the last 16 bytes of the 4 GiB file.
    const uint32_t markOffsets[] = {0x7FFFFFF8u, 0x80001FF8u, 0xFFFFFFF0u};
    fixtures::TempFile file(module);
    // Grows the file to exactly 2^32 bytes, with the module kept at its start.
    std::filesystem::resize_file(file.path(), uint64_t{1} << 32);
    {
        std::fstream out(file.path(), std::ios::binary | std::ios::in | std::ios::out);
        for (uint32_t at : markOffsets) {
            out.seekp(static_cast<std::streamoff>(at));
            out.write(reinterpret_cast<const char*>(mark.data()), static_cast<std::streamsize>(mark.size()));
        }
        // Checked once after all three writes, since a stream that fails stays failed.
        ASSERT_TRUE(out.good()) << "cannot write the marks of a file over 2 GiB";
    }
    SelectSource(source, file.path(), 0, mfFile);
    ASSERT_TRUE(OpenSource(source));
    // The position is set directly, because SourceSeek refuses targets from 0x80000000 up.
    for (uint32_t at : markOffsets) {
        std::vector<uint8_t> read(mark.size(), 0xCC);
        source.position = at;
        EXPECT_EQ(ReadSource(source, read.data(), static_cast<int32_t>(read.size())), 16) << std::hex << at;
        EXPECT_EQ(read, mark) << std::hex << at;
    }
    std::vector<uint8_t> head(module.size());
    source.position = 0;
    // The start of the file must still read back as the module after the far reads.
    EXPECT_EQ(ReadSource(source, head.data(), static_cast<int32_t>(head.size())), 100);
    EXPECT_EQ(head, module);
}

TEST_F(FileSource, MissingFileDoesNotOpen) {
    SelectSource(source, "/nonexistent/module.xm", 0, mfFile);
    source.fileReadObserver = RecordFileRead;
    EXPECT_FALSE(OpenSource(source));
}

// A lookup needs both the type and the whole name: a different type, a prefix of the name or a
// null name each find nothing. The expected bytes include 0, 0xFF and 0x80, so the blob is
// compared as raw bytes, not as text.
TEST_F(Resources, EmbeddedBlobIsFoundByTypeAndName) {
    const uint8_t expected[] = {'e', 'm',  'b',  'e', 'd', 'd', 'e', 'd', 0,   1,
                                2,   0xFF, 0x80, ' ', 'b', 'l', 'o', 'b', '\n'};
    const Resource* blob = FindResource("RCDATA", "EMBED_TEST_BLOB");
    ASSERT_NE(blob, nullptr);
    ASSERT_EQ(blob->size, sizeof expected);
    EXPECT_EQ(0, std::memcmp(blob->data, expected, sizeof expected));
    EXPECT_EQ(FindResource("RCFONT", "EMBED_TEST_BLOB"), nullptr);
    EXPECT_EQ(FindResource("RCDATA", "EMBED_TEST"), nullptr);
    EXPECT_EQ(FindResource("RCDATA", nullptr), nullptr);
}

TEST_F(Resources, ResourceSourceReadsTheRegisteredBytes) {
    // For a resource, the address argument is the name and the size argument is not used; the
    // size, 19, comes from the registered blob.
    SelectSource(source, "EMBED_TEST_BLOB", 0x400000, mfResource);
    ASSERT_TRUE(OpenSource(source));
    EXPECT_EQ(source.size, 19u);
    char text[8] = {};
    EXPECT_EQ(ReadSource(source, text, 8), 8);
    EXPECT_EQ(std::string(text, 8), "embedded");
    // The same Source is selected again over an open one; a missing name and then a null name both
    // fail to open.
    SelectSource(source, "NO_SUCH_RESOURCE", 0, mfResource);
    EXPECT_FALSE(OpenSource(source));
    SelectSource(source, nullptr, 0, mfResource);
    EXPECT_FALSE(OpenSource(source));
}

// Function-local statics build and register the module once, however many times this is called,
// and keep the bytes alive as long as the registration. The returned name is what the resource
// source looks up.
const char* RegisterTestModule() {
    static const std::vector<uint8_t> bytes = xmw::WriteXm(fixtures::SmallModule());
    static const Resource registered("RCDATA", "LOADER_TEST_MODULE", bytes.data(), static_cast<uint32_t>(bytes.size()));
    return registered.name;
}

// Each kind of source gets the same bytes and the same size argument; mfNoLoop alone selects the
// resource readers, as the flag test shows. After each load the position must equal the module
// size, so the loader has read exactly up to the module's end.
TEST_F(SongSources, EveryKindOfSourceLoadsTheSameModule) {
    std::vector<uint8_t> bytes = xmw::WriteXm(fixtures::SmallModule());
    fixtures::TempFile file(bytes);
    const char* resourceName = RegisterTestModule();
    const std::pair<const void*, uint32_t> sources[] = {
        {bytes.data(), mfMemory}, {file.path(), mfFile}, {resourceName, mfResource}, {resourceName, mfNoLoop}};
    for (const auto& [argument, flags] : sources) {
        ASSERT_TRUE(LoadSong(argument, static_cast<uint32_t>(bytes.size()), flags)) << flags;
        EXPECT_STREQ(title, "small");
        ASSERT_NE(song.patterns[0].cells, nullptr);
        EXPECT_EQ(song.patterns[0].cells[0].note, 49);
        EXPECT_EQ(song.patterns[0].cells[3 * 4 + 2].note, 61);
        ASSERT_NE(song.instruments[0].samples[0], nullptr);
        EXPECT_EQ(song.instruments[0].samples[0]->data()[15], (15 * 13 - 100) * 256);
        EXPECT_EQ(source.position, bytes.size());
        // Released before the next load, so each load starts from an empty song.
        ReleaseSong();
    }
}

// The title is set to "stale" first, so an empty title afterwards proves that a failed load clears
// it; the song's heap must stay null.
TEST_F(SongSources, MissingFileOrResourceFailsTheLoad) {
    const std::pair<const void*, uint32_t> sources[] = {
        {"/nonexistent/module.xm", mfFile}, {"NO_SUCH_RESOURCE", mfResource}, {nullptr, mfMemory}};
    for (const auto& [argument, flags] : sources) {
        std::strcpy(title, "stale");
        EXPECT_FALSE(LoadSong(argument, 1000, flags)) << flags;
        EXPECT_EQ(song.heap, nullptr);
        EXPECT_STREQ(title, "");
    }
}

}  // namespace
