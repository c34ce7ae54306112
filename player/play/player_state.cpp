#include "play/player_state.h"

namespace modplayer {

std::atomic<uint32_t> renderBlock;
std::atomic<uint32_t> stopRequest;
std::atomic<uint8_t> noLoop;
std::atomic<uint8_t> paused;
std::atomic<uint32_t> outputVolume;
std::atomic<uint32_t> jumpRequest;

int16_t RingBuffer[kRingBlocks * kBlockFrames * 2];

BlockInfoRecord BlockInfo;

}  // namespace modplayer
