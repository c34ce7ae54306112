// A player's output: the ring of blocks the device plays while the player
// plays live, the controls a controlling thread sets, and what each block
// records for the getters. The output thread renders into the ring; the
// controlling thread and the device share it through single words.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "mix/mix_state.h"
#include "output/audio_device.h"
#include "output/output_thread.h"

namespace modplayer {

inline constexpr uint32_t kRingBlocks = 16;

// What a rendered block leaves for the getters. Atomics cannot be assigned,
// so the records clear themselves.
struct BlockEntry {
    std::atomic<uint32_t> levels;        // left << 16 | right of the block before this one
    std::atomic<uint32_t> songPosition;  // order << 16 | row when this block ended
    std::atomic<uint32_t> speedAndBpm;   // speed << 16 | bpm when this block ended
    std::atomic<uint32_t> songTimeMs;    // milliseconds of song rendered by the end of this block
    void Reset() {
        levels = 0;
        songPosition = 0;
        speedAndBpm = 0;
        songTimeMs = 0;
    }
};

struct BlockInfoRecord {
    std::atomic<uint32_t> soundingBlock;
    // The song's clock: each piece of a block adds its whole milliseconds.
    std::atomic<uint32_t> timeMs;
    BlockEntry entries[kRingBlocks];
    void Reset() {
        soundingBlock = 0;
        timeMs = 0;
        for (BlockEntry& entry : entries) entry.Reset();
    }
};

struct Output {
    const AudioBackend* backend;  // the sound card's unless a test chose another
    AudioDevice* device;          // open while the player plays live; null otherwise
    OutputThread thread;
    // Far longer than a block takes to render; a thread that has not ended by
    // then is left alone rather than have its song freed under it.
    std::chrono::milliseconds stopWaitBound;
    // Held by the output thread while it renders a block, and by a seek from
    // the controlling thread while it moves the song.
    std::mutex renderLock;
    // Classic playback (ModPlay) lets go of its song once the song has played
    // out; a player started with ModPlayerStart keeps it.
    bool releaseSongAtEnd;

    // 16 blocks of kBlockFrames interleaved stereo frames.
    int16_t ring[kRingBlocks * kBlockFrames * 2];
    std::atomic<uint32_t> renderBlock;  // next ring block to render, 0..15
    std::atomic<uint32_t> stopRequest;
    std::atomic<uint8_t> paused;
    std::atomic<uint32_t> volume;  // 1..32768; 0 only before it is first set
    BlockInfoRecord blockInfo;
    uint64_t framesRendered;  // of song into the ring since the start or the last seek by time

    // Where the device stood when the output thread last looked, as a byte
    // count since it started, and the byte count at which it has played the
    // last sound of a song that ended, once that is known.
    uint32_t devicePosition;
    bool endOfSoundKnown;
    uint32_t endOfSound;
    // The song played out and the output thread let go of the device.
    std::atomic<bool> playbackEnded;
};

}  // namespace modplayer
