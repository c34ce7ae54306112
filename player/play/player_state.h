// The player's state: every variable that more than one file of the player
// shares, declared here and nowhere else, grouped by the part that owns it.
// It is static and plain by design: a song lives in one private heap, the
// rest in these few records. (Variables that one file keeps to itself stay
// in that file's anonymous namespace.)
#pragma once

#include <atomic>
#include <cstdint>

#include "load/source.h"
#include "mix/mixer.h"
#include "play/song.h"

namespace modplayer {

// --- The song: the loader fills it, the sequencer and the voice update move
// it, the mixer plays its voices. -------------------------------------------

extern Song song;
extern char title[24];  // at most 20 characters, zero-terminated
// The silent stand-in for a missing sample; shared, so it must stay all zero.
extern Sample& emptySample;

// --- Loading: one load at a time. -------------------------------------------

struct Heap;
extern Heap* heap;  // the private heap of the loaded song; null when none
extern SourceState source;
extern ModuleSource moduleSource;  // the readers of the current source
extern FileReadObserver fileReadObserver;

// --- Playback and sequencing: the sequencer's memory across its calls, and
// what the controlling thread asks of it. ------------------------------------

// Set by a position jump during one ProcessRow; cleared when ProcessRow starts.
extern bool positionJumpSeen;

// When set, AdvanceTick ends the song at the end of the pass (see
// one_pass.h). Only the offline renderer sets it; playback loops as the
// module says.
extern bool endAfterOnePass;

extern std::atomic<uint8_t> noLoop;

// A jump asked for by the controlling thread, handed to the sequencer as one
// word: bit 31 set = pending, low 16 bits = order position (already checked
// against songLength). The sequencer takes it at the next row tick.
inline constexpr uint32_t kJumpPending = 0x80000000u;
extern std::atomic<uint32_t> jumpRequest;

// Set once the song is over (the order list ended under the no-loop flag, or
// the one pass that was asked for ended). The block in which the song ended
// was completed with silence and recorded; later blocks are silence, while
// the device plays out the blocks already rendered.
extern std::atomic<bool> songEnded;

// --- Output: the blocks the renderer fills and the device plays, and the
// controls the controlling thread sets. -------------------------------------

inline constexpr uint32_t kRingBlocks = 16;

// Interleaved left/right accumulators of one block. Wider than the 16-bit
// output by far, so the sum of all voices never wraps; the conversion
// saturates it.
extern int64_t MixBuffer[kBlockFrames * 2];

// 16 blocks of 1024 interleaved stereo frames.
extern int16_t RingBuffer[kRingBlocks * kBlockFrames * 2];

extern std::atomic<uint32_t> renderBlock;  // next ring block to render, 0..15
extern std::atomic<uint32_t> stopRequest;
extern std::atomic<uint8_t> paused;
extern std::atomic<uint32_t> outputVolume;   // 1..32768; 0 only before first set
extern std::atomic<uint64_t> mutedChannels;  // bit c: channel c is not mixed in

// Atomics cannot be assigned, so these records clear themselves with Reset.
struct BlockEntry {
    std::atomic<uint32_t> levels;        // left << 16 | right of the block before this one
    std::atomic<uint32_t> songPosition;  // order << 16 | row when this block ended
    void Reset() {
        levels = 0;
        songPosition = 0;
    }
};

struct BlockInfoRecord {
    std::atomic<uint32_t> soundingBlock;
    std::atomic<uint32_t> timeMs;
    BlockEntry entries[kRingBlocks];
    void Reset() {
        soundingBlock = 0;
        timeMs = 0;
        for (BlockEntry& entry : entries) entry.Reset();
    }
};
extern BlockInfoRecord BlockInfo;

}  // namespace modplayer
