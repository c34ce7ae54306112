// Pattern unpacking: every stored pattern becomes rowCount x channelCount
// five-byte cells, so that playback finds a row by multiplication.
#include "load/pattern_loader.h"

#include <bit>

#include "load/loader_steps.h"

namespace modplayer {

namespace {

constexpr int32_t kPatternHeaderBytes = 9;  // whatever length the header claims
constexpr uint16_t kMaxRows = 256;
constexpr uint16_t kMissingPatternRows = 64;
constexpr int kCellFields = 5;
constexpr uint8_t kFieldBits = 0x1F;

NoteCell* AllocateCells(const Song& song, uint32_t rows) {
    return static_cast<NoteCell*>(
        AllocZeroed(song, static_cast<std::size_t>(rows) * song.channelCount * sizeof(NoteCell)));
}

// A packed cell starts with a byte whose bit 7 is set and whose bits 0..4
// tell which of the five fields follow; otherwise that byte is the note and
// the other four fields follow.
uint32_t FieldBytes(uint8_t lead) {
    if (lead & xm::kPackedCellMark)
        return static_cast<uint32_t>(std::popcount(static_cast<uint8_t>(lead & kFieldBits)));
    return kCellFields - 1;
}

// Fields left out stay 0, and so does every byte the module does not have.
void UnpackCell(Source& source, uint8_t lead, const Song& song, NoteCell& cell) {
    auto* fields = reinterpret_cast<uint8_t*>(&cell);
    if (lead & xm::kPackedCellMark) {
        for (int field = 0; field < kCellFields; ++field)
            if (lead & (1 << field)) ReadSource(source, fields + field, 1);
    } else {
        cell.note = lead;
        ReadSource(source, fields + 1, kCellFields - 1);
    }
    if (cell.instrument > UsedInstruments(song)) cell.instrument = 0;
}

// Unpacks cells from the pattern's packed bytes and no further, as the
// tracker that defined the format reads them: a cell that would run past
// them ends the pattern, and it and the cells after it stay empty. Returns
// the cells unpacked; `bytesLeft` keeps the packed bytes they did not use.
uint32_t UnpackCells(Source& source, const Song& song, const Pattern& pattern, uint32_t& bytesLeft) {
    const uint32_t cellCount = pattern.rowCount * song.channelCount;
    for (uint32_t i = 0; i < cellCount; ++i) {
        uint8_t lead = 0;
        if (bytesLeft > 0) ReadSource(source, &lead, 1);
        if (bytesLeft == 0 || FieldBytes(lead) >= bytesLeft) return i;
        bytesLeft -= 1 + FieldBytes(lead);
        UnpackCell(source, lead, song, pattern.cells[i]);
    }
    return cellCount;
}

// A pattern with data plays 64 rows for a count of 0 and 256 for a larger
// one, as libopenmpt plays it (with its own larger limit).
uint16_t RepairedRows(uint16_t rows, uint32_t number, Repairs& repairs) {
    if (rows > 0 && rows <= kMaxRows) return rows;
    NoteRepair(repairs, RepairKind::rowCount, number, rows);
    return rows == 0 ? kMissingPatternRows : kMaxRows;
}

// The packed size says where the next pattern header is, so damage inside
// one pattern's cells stays in that pattern.
LoadFailure ReadPattern(Source& source, const Song& song, uint32_t number, Repairs& repairs) {
    Pattern& pattern = song.patterns[number];
    uint8_t header[kPatternHeaderBytes] = {};
    ReadSource(source, header, kPatternHeaderBytes);
    pattern.rowCount = ReadLe16(header + 5);
    pattern.packedSize = ReadLe16(header + 7);
    if (pattern.packedSize == 0) return LoadFailure::none;
    pattern.rowCount = RepairedRows(pattern.rowCount, number, repairs);
    pattern.cells = AllocateCells(song, pattern.rowCount);
    if (pattern.cells == nullptr) return LoadFailure::overMemoryBudget;
    const uint32_t dataStart = source.position;
    uint32_t bytesLeft = pattern.packedSize;
    const uint32_t cellCount = pattern.rowCount * song.channelCount;
    const uint32_t unpacked = UnpackCells(source, song, pattern, bytesLeft);
    if (unpacked < cellCount)
        NoteRepair(repairs, RepairKind::cellsPastData, number, cellCount - unpacked);
    else if (bytesLeft > 0)
        NoteRepair(repairs, RepairKind::bytesAfterCells, number, bytesLeft);
    MoveTo(source, uint64_t{dataStart} + pattern.packedSize);
    return LoadFailure::none;
}

}  // namespace

LoadFailure ReadPatterns(Source& source, Song& song, uint32_t storedPatterns, Repairs& repairs) {
    for (uint32_t i = 0; i < storedPatterns; ++i)
        if (LoadFailure failure = ReadPattern(source, song, i, repairs); failure != LoadFailure::none) return failure;
    return LoadFailure::none;
}

// Pattern numbers that the order list names but the file does not store play
// as empty 64-row patterns, as in the tracker that defined the format, whose
// patterns start so and which does not store empty ones at the end: not a
// repair.
LoadFailure AddMissingPatterns(Song& song, uint32_t storedPatterns) {
    for (uint32_t i = storedPatterns; i < song.patternCount; ++i) {
        song.patterns[i].rowCount = kMissingPatternRows;
        song.patterns[i].cells = AllocateCells(song, kMissingPatternRows);
        if (song.patterns[i].cells == nullptr) return LoadFailure::overMemoryBudget;
    }
    return LoadFailure::none;
}

}  // namespace modplayer
