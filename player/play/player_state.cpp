#include "play/player_state.h"

#include <algorithm>
#include <cstring>

namespace modplayer {

// The song.
Song song;
char title[24];
namespace {
// An all-zero sample with its three spare values: length 0, no loop, silent.
alignas(Sample) unsigned char emptySampleStorage[sizeof(Sample) + kSampleSpareValues * sizeof(int16_t)];
}  // namespace
Sample& emptySample = *reinterpret_cast<Sample*>(emptySampleStorage);

// Loading.
Heap* heap = nullptr;
SourceState source;
ModuleSource moduleSource;
FileReadObserver fileReadObserver = nullptr;

// Playback and sequencing.
RememberedChannel remembered;
bool positionJumpSeen;
bool endAfterOnePass;
std::atomic<uint8_t> noLoop;
std::atomic<uint32_t> jumpRequest;
std::atomic<bool> songEnded;

// Output.
int64_t MixBuffer[kBlockFrames * 2];
int16_t RingBuffer[kRingBlocks * kBlockFrames * 2];
std::atomic<uint32_t> renderBlock;
std::atomic<uint32_t> stopRequest;
std::atomic<uint8_t> paused;
std::atomic<uint32_t> outputVolume;
std::atomic<uint64_t> mutedChannels;
BlockInfoRecord BlockInfo;

void BlockEntry::Reset() {
    levels = 0;
    songPosition = 0;
}

void BlockInfoRecord::Reset() {
    soundingBlock = 0;
    timeMs = 0;
    for (BlockEntry& entry : entries) entry.Reset();
}

void ResetPlayerState() {
    song = Song{};
    std::memset(title, 0, sizeof title);
    if (moduleSource.close != nullptr) moduleSource.close();
    source = SourceState{};
    moduleSource = ModuleSource{};
    fileReadObserver = nullptr;
    remembered = {};
    positionJumpSeen = false;
    endAfterOnePass = false;
    noLoop = 0;
    jumpRequest = 0;
    songEnded = false;
    std::fill(std::begin(MixBuffer), std::end(MixBuffer), 0);
    std::fill(std::begin(RingBuffer), std::end(RingBuffer), 0);
    renderBlock = 0;
    stopRequest = 0;
    paused = 0;
    outputVolume = 0;
    mutedChannels = 0;
    BlockInfo.Reset();
}

}  // namespace modplayer
