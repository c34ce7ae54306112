// Pattern unpacking: every stored pattern becomes rowCount x channelCount
// five-byte cells, so that playback finds a row by multiplication.
#include "load/pattern_loader.h"

#include "load/loader_steps.h"

namespace modplayer {

namespace {

constexpr int32_t kPatternHeaderBytes = 9;  // whatever length the header claims
constexpr uint16_t kMaxRows = 256;
constexpr uint16_t kMissingPatternRows = 64;
constexpr int kCellFields = 5;

NoteCell* AllocateCells(const Song& song, uint32_t rows) {
    return static_cast<NoteCell*>(
        AllocZeroed(song, static_cast<std::size_t>(rows) * song.channelCount * sizeof(NoteCell)));
}

// A packed cell starts with a byte whose bit 7 is set and whose bits 0..4
// tell which of the five fields follow; otherwise that byte is the note and
// the other four fields follow. Fields left out stay 0, and so does every
// byte the module does not have.
void UnpackCell(Source& source, const Song& song, NoteCell& cell) {
    uint8_t lead = 0;
    ReadSource(source, &lead, 1);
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

// The packed size only tells whether data follows: the cells themselves say
// how many bytes they take.
LoadFailure ReadPattern(Source& source, const Song& song, Pattern& pattern) {
    uint8_t header[kPatternHeaderBytes] = {};
    ReadSource(source, header, kPatternHeaderBytes);
    pattern.rowCount = ReadLe16(header + 5);
    pattern.packedSize = ReadLe16(header + 7);
    if (pattern.packedSize == 0) return LoadFailure::none;
    if (pattern.rowCount == 0 || pattern.rowCount > kMaxRows) return LoadFailure::badPattern;
    pattern.cells = AllocateCells(song, pattern.rowCount);
    if (pattern.cells == nullptr) return LoadFailure::overMemoryBudget;
    uint32_t cellCount = pattern.rowCount * song.channelCount;
    for (uint32_t i = 0; i < cellCount; ++i) UnpackCell(source, song, pattern.cells[i]);
    return LoadFailure::none;
}

}  // namespace

LoadFailure ReadPatterns(Source& source, Song& song, uint32_t storedPatterns) {
    for (uint32_t i = 0; i < storedPatterns; ++i)
        if (LoadFailure failure = ReadPattern(source, song, song.patterns[i]); failure != LoadFailure::none)
            return failure;
    return LoadFailure::none;
}

// Pattern numbers that the order list names but the file does not store play
// as empty 64-row patterns.
LoadFailure AddMissingPatterns(Song& song, uint32_t storedPatterns) {
    for (uint32_t i = storedPatterns; i < song.patternCount; ++i) {
        song.patterns[i].rowCount = kMissingPatternRows;
        song.patterns[i].cells = AllocateCells(song, kMissingPatternRows);
        if (song.patterns[i].cells == nullptr) return LoadFailure::overMemoryBudget;
    }
    return LoadFailure::none;
}

}  // namespace modplayer
