// What the loader mended in a damaged module: each field out of range that
// it set right instead of refusing the module is noted here, so that the
// player can say the file is damaged (ModPlayerRepairCount). The loader
// keeps the facts; the output layer words them (output/repair_text.cpp).
#pragma once

#include <cstdint>

namespace modplayer {

enum class RepairKind : uint8_t {
    cellsPastData,     // pattern: `amount` cells would run past its packed bytes; they stay empty
    bytesAfterCells,   // pattern: `amount` packed bytes its cells did not use, skipped
    rowCount,          // pattern: `amount` rows stored with data, played as 64 (0) or 256 (more)
    instrumentHeader,  // instrument: a header of `amount` bytes, too short for its fields; the rest zero
    sampleHeaderSize,  // instrument: sample headers said to be `amount` bytes, read as 40
    extraSamples,      // instrument: `amount` samples, the first 16 kept, the others skipped
    loopOutside,       // sample: its loop reached `amount` frames past its end; clamped
    pastEndOfFile,     // sample: `amount` frames beyond the end of the file, cut
    sampleTooLong,     // sample: `amount` frames, cut to the longest the player keeps
};

struct Repair {
    RepairKind kind;
    uint8_t sample;   // from 0, for the sample kinds
    uint16_t number;  // the pattern's or the instrument's, from 0
    uint32_t amount;
};

inline constexpr uint32_t kKeptRepairs = 32;

struct Repairs {
    uint32_t count;  // repairs made; only the first kKeptRepairs are kept
    Repair kept[kKeptRepairs];
};

// Notes one repair: `number` is the pattern's or the instrument's, from 0.
void NoteRepair(Repairs& repairs, RepairKind kind, uint32_t number, uint32_t amount, uint32_t sample = 0);

}  // namespace modplayer
