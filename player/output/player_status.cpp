/*
 * Packs the sequencer's state into the words a BlockEntry holds, so getters on other threads can
 * read each field with one atomic load.
 */
#include "output/player_status.h"

#include <algorithm>

#include "play/sequencer.h"

namespace modplayer {

uint32_t PackPosition(const PlayState& play) {
    return (static_cast<uint32_t>(play.order) << 16) | (static_cast<uint32_t>(play.row) & 0xFFFF);
}

uint32_t CurrentBpm(const PlayState& play) {
    // Inverts the tick length: at 44100 Hz, 882 frames per tick gives 44100 * 5 / 1764 = 125. A
    // zero length gives 0 rather than dividing by it.
    return play.samplesPerTick > 0 ? play.sampleRate * 5 / (2 * play.samplesPerTick) : 0;
}

uint32_t PackLevels(uint64_t leftSum, uint64_t rightSum, uint64_t frames) {
    if (frames == 0) return 0;
    return static_cast<uint32_t>((leftSum / frames) << 16 | (rightSum / frames));
}

void RecordSongState(const PlayState& play, BlockEntry& entry, uint64_t songFrames) {
    // Clamped so that a speed outside 16 bits cannot spill into the tempo half of the word.
    const uint32_t speed = static_cast<uint32_t>(std::clamp<int32_t>(play.speed, 0, 0xFFFF));
    const uint32_t bpm = std::min<uint32_t>(CurrentBpm(play), 0xFFFF);
    entry.songPosition.store(PackPosition(play), std::memory_order_relaxed);
    entry.speedAndBpm.store(speed << 16 | bpm, std::memory_order_relaxed);
    entry.songTimeMs.store(static_cast<uint32_t>(songFrames * 1000 / play.sampleRate), std::memory_order_release);
}

}  // namespace modplayer
