/*
 * Builds a SongTimeline by stepping the global modplayer sequencer tick by tick through one pass
 * without mixing. It stamps each order and row with the time, speed and BPM at which it is first
 * reached. Rows live in a flat 256 by 256 grid indexed by order * 256 + row. At, OrderStartMs and
 * OrderAt only read that grid after MeasureSong has filled it. MeasureSong starts the shared
 * player with ModRenderStart and ends with ModStop.
 */
#include "song_timeline.h"

#include <algorithm>

#include "commands.h"
#include "modplayer.h"
#include "output/offline.h"
#include "play/player_state.h"
#include "play/sequencer.h"

namespace modplay {

namespace {

// The same number of slots is used for orders, so orders and rows above 255 cannot be stored.
constexpr uint32_t kRowsPerOrder = 256;

// Example: order 2, row 5 gives 2 * 256 + 5 = 517.
uint32_t RowIndex(uint32_t order, uint32_t row) { return (order & 0xFF) * kRowsPerOrder + (row & 0xFF); }

// Integer division rounds down to the whole millisecond.
uint32_t Milliseconds(uint64_t frames) { return static_cast<uint32_t>(frames * 1000 / kFramesPerSecond); }

// Called after each tick boundary, so speed and tempo include the effects
// of the row just started.
void Stamp(SongTimeline& timeline, uint64_t frames) {
    using modplayer::song;
    // Positions outside the grid are not stamped.
    if (song.order < 0 || song.row < 0 || song.order > 255 || song.row > 255) return;
    RowStamp& stamp = timeline.rows[RowIndex(static_cast<uint32_t>(song.order), static_cast<uint32_t>(song.row))];
    // Only the first visit counts, so a row played again through a jump or loop keeps its earliest
    // time.
    if (stamp.reached) return;
    stamp.reached = true;
    stamp.timeMs = Milliseconds(frames);
    stamp.speed = static_cast<uint16_t>(std::clamp<int32_t>(song.speed, 0, 0xFFFF));
    // A samplesPerTick that is not positive gives a BPM of 0 rather than a division by zero.
    stamp.bpm = static_cast<uint16_t>(song.samplesPerTick > 0 ? 120000 / song.samplesPerTick : 0);
}

}  // namespace

const RowStamp* SongTimeline::At(uint32_t position) const {
    const uint32_t order = position >> 16;
    const uint32_t row = position & 0xFFFF;
    // Example: position 0x00030010 is order 3, row 16. Before MeasureSong the grid is empty, and
    // every lookup gives null.
    if (order >= kRowsPerOrder || row >= kRowsPerOrder || rows.empty()) return nullptr;
    const RowStamp& stamp = rows[RowIndex(order, row)];
    return stamp.reached ? &stamp : nullptr;
}

// This is the earliest stamp of any row in the order, not row 0's stamp, because a pass may enter
// an order partway through its pattern.
int64_t SongTimeline::OrderStartMs(uint32_t order) const {
    int64_t first = -1;
    if (order >= kRowsPerOrder || rows.empty()) return first;
    for (uint32_t row = 0; row < kRowsPerOrder; ++row) {
        const RowStamp& stamp = rows[RowIndex(order, row)];
        if (stamp.reached && (first < 0 || stamp.timeMs < first)) first = stamp.timeMs;
    }
    return first;
}

uint32_t SongTimeline::OrderAt(int64_t timeMs) const {
    uint32_t best = 0;
    int64_t bestStart = -1;
    for (uint32_t order = 0; order < length; ++order) {
        const int64_t start = OrderStartMs(order);
        // The strict comparison keeps the lower order when two orders share a start. With no start
        // at or before timeMs (a negative time, for example), the result is order 0.
        if (start >= 0 && start <= timeMs && start > bestStart) {
            best = order;
            bestStart = start;
        }
    }
    return best;
}

uint32_t SongTimeline::TotalMs() const { return Milliseconds(frames); }

bool MeasureSong(const std::string& path, uint64_t frameLimit, SongTimeline& timeline) {
    // The timeline is reset only after loading succeeds, so a failed call leaves the caller's
    // timeline as it was.
    if (!ModRenderStart(path.c_str(), 0, mfFile | mfNoLoop)) return false;
    timeline = SongTimeline{};
    // The full grid holds 65536 stamps, all unreached.
    timeline.rows.assign(kRowsPerOrder * kRowsPerOrder, RowStamp{});
    timeline.length = modplayer::song.songLength;
    timeline.channels = modplayer::song.channelCount;
    for (uint32_t order = 0; order < timeline.length; ++order) {
        const uint8_t number = modplayer::song.orderTable[order];
        // An order that points past the pattern count records 0 rows instead of reading out of
        // range.
        const bool exists = number < modplayer::song.patternCount && modplayer::song.patterns != nullptr;
        timeline.orderRows.push_back(exists ? modplayer::song.patterns[number].rowCount : 0);
    }
    modplayer::EndRenderAfterOnePass(true);
    uint64_t frames = 0;
    timeline.ends = false;
    while (frames < frameLimit) {
        // Only a false return from AdvanceTick marks the song as ending. Leaving through the frame
        // limit keeps ends false.
        if (!modplayer::AdvanceTick()) {
            timeline.ends = true;
            break;
        }
        // Stamping happens before this tick's frames are added, so a row's time is when its first
        // tick begins.
        Stamp(timeline, frames);
        // Counting at least one frame per tick guarantees progress toward the limit.
        frames += std::max<uint32_t>(modplayer::song.samplesPerTick, 1);
    }
    // The last tick can overshoot the limit, so the total is clamped to it.
    timeline.frames = std::min(frames, frameLimit);
    ModStop();
    return true;
}

}  // namespace modplay
