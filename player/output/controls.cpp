// The operations that steer playback and report what is sounding. They write
// or read single words that the rendering side reads or writes, so they take
// no lock and may be called at any time.
#include "output/controls.h"

#include <cstring>

#include "load/loader.h"
#include "modplayer.h"
#include "play/one_pass.h"
#include "play/player_state.h"
#include "mix/render.h"
#include "play/song.h"

using namespace modplayer;

namespace {

// 2 dB steps of amplitude down from unity (entry 25); entry 0 is not 0 but
// still turns every sample into 0.
constexpr uint16_t VolumeTable[26] = {1,    130,  164,   207,   260,   328,   413,   519,  654,
                                      823,  1036, 1305,  1642,  2068,  2603,  3277,  4125, 5193,
                                      6538, 8231, 10362, 13045, 16423, 20675, 26029, 32768};

const BlockEntry& SoundingEntry() {
    return BlockInfo.entries[BlockInfo.soundingBlock.load(std::memory_order_relaxed) % kRingBlocks];
}

}  // namespace

namespace modplayer {

void SetMutedChannels(uint64_t mask) { mutedChannels.store(mask, std::memory_order_relaxed); }

}  // namespace modplayer

extern "C" {

void ModPause(void) { paused = 1; }

void ModResume(void) { paused = 0; }

void ModSetVolume(uint32_t index) { outputVolume = VolumeTable[index < 25 ? index : 25]; }

// Handed over as one word, so the sequencer takes the whole request or none.
void ModJumpToOrder(uint32_t order) {
    uint32_t position = order & 0xFFFF;
    if (position >= song.songLength) position = 0;
    jumpRequest.store(kJumpPending | position, std::memory_order_release);
}

uint32_t ModGetLevels(void) { return SoundingEntry().levels.load(std::memory_order_relaxed); }

uint32_t ModGetPosition(void) { return SoundingEntry().songPosition.load(std::memory_order_relaxed); }

uint32_t ModGetTime(void) { return BlockInfo.timeMs.load(std::memory_order_relaxed); }

const char* ModGetTitle(void) { return title; }

}  // extern "C"
