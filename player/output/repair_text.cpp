/*
 * Words the load's repairs for the C interface. WordRepairs writes one line per kept repair, each
 * formatted by its kind from its pattern or instrument number, sample and amount. Instruments and
 * samples are shown counting from 1, patterns from 0, and snprintf keeps each line within
 * kRepairTextBytes.
 */
#include "output/repair_text.h"

#include <cstdio>

namespace modplayer {

namespace {

// The plural suffix is empty only for an amount of exactly one.
const char* Plural(unsigned amount) { return amount == 1 ? "" : "s"; }

void WordRepair(const Repair& repair, char* line) {
    const unsigned number = repair.number, amount = repair.amount;
    const unsigned instrument = number + 1, sample = repair.sample + 1u;
    switch (repair.kind) {
        case RepairKind::cellsPastData:
            std::snprintf(line, kRepairTextBytes, "pattern %u: %u cell%s past its data, cut", number, amount,
                          Plural(amount));
            break;
        case RepairKind::bytesAfterCells:
            std::snprintf(line, kRepairTextBytes, "pattern %u: %u byte%s after its cells, skipped", number, amount,
                          Plural(amount));
            break;
        case RepairKind::rowCount:
            std::snprintf(line, kRepairTextBytes, "pattern %u: %u rows, played as %u", number, amount,
                          amount == 0 ? 64u : 256u);
            break;
        case RepairKind::instrumentHeader:
            std::snprintf(line, kRepairTextBytes, "instrument %u: header size %u, %s", instrument, amount,
                          amount == 0 ? "read as 263" : "too short for its fields, the rest zero");
            break;
        case RepairKind::sampleHeaderSize:
            std::snprintf(line, kRepairTextBytes, "instrument %u: sample headers of %u bytes, read as 40", instrument,
                          amount);
            break;
        case RepairKind::extraSamples:
            std::snprintf(line, kRepairTextBytes, "instrument %u: %u samples, the first 16 kept", instrument, amount);
            break;
        case RepairKind::loopOutside:
            std::snprintf(line, kRepairTextBytes,
                          "instrument %u sample %u: loop ends %u frame%s past the sample, clamped", instrument, sample,
                          amount, Plural(amount));
            break;
        case RepairKind::pastEndOfFile:
            std::snprintf(line, kRepairTextBytes, "instrument %u sample %u: %u frame%s past the end of the file, cut",
                          instrument, sample, amount, Plural(amount));
            break;
        case RepairKind::sampleTooLong:
            std::snprintf(line, kRepairTextBytes, "instrument %u sample %u: %u frames, cut to 4194303", instrument,
                          sample, amount);
            break;
    }
}

}  // namespace

void WordRepairs(const Repairs& repairs, RepairTexts& texts) {
    // Capped at kKeptRepairs, the number of repairs with a kept record, even when count is larger.
    texts.count = repairs.count < kKeptRepairs ? repairs.count : kKeptRepairs;
    for (uint32_t i = 0; i < texts.count; ++i) WordRepair(repairs.kept[i], texts.lines[i]);
}

}  // namespace modplayer
