// The player's static state shared by start-up, the output stream and
// tear-down: flags the controlling thread writes, the ring of rendered blocks
// and what is recorded per block.
#pragma once

#include <atomic>
#include <cstdint>

#include "mix/mixer.h"

namespace modplayer {

inline constexpr uint32_t kRingBlocks = 16;

extern std::atomic<uint32_t> renderBlock;  // next ring block to render, 0..15
extern std::atomic<uint32_t> stopRequest;
extern std::atomic<uint8_t> noLoop;
extern std::atomic<uint8_t> paused;
extern std::atomic<uint32_t> outputVolume;  // 1..32768; 0 only before first set

// A jump asked for by the controlling thread, handed to the sequencer as one
// word: bit 31 set = pending, low 16 bits = order position (already checked
// against songLength). The sequencer takes it at the next row tick.
inline constexpr uint32_t kJumpPending = 0x80000000u;
extern std::atomic<uint32_t> jumpRequest;

// 16 blocks of 1024 interleaved stereo frames.
extern int16_t RingBuffer[kRingBlocks * kBlockFrames * 2];

struct BlockEntry {
    std::atomic<uint32_t> levels;        // left << 16 | right of the block before this one
    std::atomic<uint32_t> songPosition;  // order << 16 | row when this block ended
};

struct BlockInfoRecord {
    std::atomic<uint32_t> soundingBlock;
    std::atomic<uint32_t> timeMs;
    BlockEntry entries[kRingBlocks];
};
extern BlockInfoRecord BlockInfo;

}  // namespace modplayer
