#include "play/player_state.h"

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

}  // namespace modplayer
