#include "output/live_playback.h"

#include <thread>

#include "mix/render.h"
#include "output/player_status.h"

namespace modplayer {

namespace {

constexpr uint32_t kBlockBytes = kBlockFrames * 4;
constexpr uint32_t kRingBytes = kRingBlocks * kBlockBytes;
constexpr std::chrono::milliseconds kPollInterval{5};

int16_t* RingBlock(Output& output, uint32_t block) { return output.ring + std::size_t{block} * kBlockFrames * 2; }

void CloseDevice(Output& output) {
    AudioDevice* device = output.device;
    if (device == nullptr) return;
    output.device = nullptr;
    output.backend->stop(device);
    output.backend->detachRing(device);
    output.backend->close(device);
}

// The device plays block b next when it comes round to it: the start of the
// block it is in now, plus the blocks from there to b.
uint32_t NextPlayStart(const Output& output, uint32_t block) {
    const uint32_t position = output.devicePosition;
    const uint32_t deviceBlock = (position / kBlockBytes) % kRingBlocks;
    const uint32_t ahead = (block + kRingBlocks - deviceBlock) % kRingBlocks;
    return position - position % kBlockBytes + ahead * kBlockBytes;
}

// Renders one block and, when the song ends inside it, notes the byte count
// at which the device will have played its last sound.
void RenderAndWatchForEnd(ModPlayer& player) {
    Output& output = player.output;
    const uint32_t block = output.renderBlock;
    const bool wasEnded = player.play.songEnded;
    const uint32_t songFrames = RenderRingBlock(player);
    if (!wasEnded && player.play.songEnded && !output.endOfSoundKnown) {
        output.endOfSound = NextPlayStart(output, block) + songFrames * 4;
        output.endOfSoundKnown = true;
    }
}

bool EndOfSoundPlayed(const Output& output) {
    return output.endOfSoundKnown && static_cast<int32_t>(output.devicePosition - output.endOfSound) >= 0;
}

// The song has played out: the output thread lets the device go itself (and
// for the classic interface the song too); the next stop collects the ended
// thread.
void SelfStop(ModPlayer& player) {
    Output& output = player.output;
    output.stopRequest = 1;
    output.renderBlock = 0;
    CloseDevice(output);
    if (output.releaseSongAtEnd) ReleasePlayerSong(player);
    output.playbackEnded = true;
}

uint32_t DeviceBlock(const Output& output) { return (output.devicePosition / kBlockBytes) % kRingBlocks; }

void ReadDevicePosition(Output& output) { output.devicePosition = output.backend->position(output.device); }

// The output thread: whenever the device has entered a new block, render the
// one it has just left, so the ring stays 15 blocks ahead of what is heard.
void RunOutput(void* argument) {
    ModPlayer& player = *static_cast<ModPlayer*>(argument);
    Output& output = player.output;
    ReadDevicePosition(output);
    for (;;) {
        std::this_thread::sleep_for(kPollInterval);
        if (output.stopRequest) return;
        if (EndOfSoundPlayed(output)) {
            SelfStop(player);
            return;
        }
        if (output.renderBlock == DeviceBlock(output)) {
            ReadDevicePosition(output);
            continue;
        }
        if (!output.paused) output.blockInfo.soundingBlock = (output.blockInfo.soundingBlock + 1) % kRingBlocks;
        std::lock_guard<std::mutex> hold(output.renderLock);
        RenderAndWatchForEnd(player);
    }
}

void ResetEndWatch(Output& output) {
    output.devicePosition = 0;
    output.endOfSoundKnown = false;
    output.endOfSound = 0;
    output.playbackEnded = false;
}

void ClearMix(MixState& mix) { std::fill(std::begin(mix.buffer), std::end(mix.buffer), 0); }

}  // namespace

uint32_t RenderRingBlock(ModPlayer& player) {
    Output& output = player.output;
    PlayState& play = player.play;
    const uint32_t block = output.renderBlock;
    uint32_t songFrames = kBlockFrames;
    uint32_t milliseconds = 0;
    if (play.songEnded) {
        // After the end the device plays silence until it reaches the end
        // of the song's sound, instead of what the ring held before.
        songFrames = 0;
        ClearMix(player.mix);
        RecordSongState(play, output.blockInfo.entries[block], output.framesRendered);
    } else if (!output.paused.load(std::memory_order_relaxed)) {
        songFrames = MixSong(play, player.mix, kBlockFrames, milliseconds);
        output.framesRendered += songFrames;
        RecordSongState(play, output.blockInfo.entries[block], output.framesRendered);
    } else {
        ClearMix(player.mix);
    }
    output.blockInfo.timeMs.fetch_add(milliseconds, std::memory_order_relaxed);
    uint32_t leftSum = 0;
    uint32_t rightSum = 0;
    const OutputGain gain{OutputScale(player), player.settings.stereoSeparation};
    ConvertMix(player.mix, kBlockFrames, gain, RingBlock(output, block), leftSum, rightSum);
    output.renderBlock = (block + 1) % kRingBlocks;
    output.blockInfo.entries[output.renderBlock].levels = PackLevels(leftSum, rightSum, kBlockFrames);
    return songFrames;
}

AudioDevice* OpenDevice(ModPlayer& player) {
    player.output.device = player.output.backend->open(player.settings.sampleRate);
    return player.output.device;
}

LiveStart BeginLive(ModPlayer& player) {
    Output& output = player.output;
    if (output.device != nullptr) output.backend->attachRing(output.device, output.ring, kRingBytes);
    output.renderBlock = 0;
    output.blockInfo.soundingBlock = 0;
    do {
        RenderAndWatchForEnd(player);
    } while (output.renderBlock != 0);
    output.stopRequest = 0;
    if (output.device == nullptr || !output.backend->start(output.device)) return LiveStart::noDevice;
    if (!StartOutputThread(output.thread, RunOutput, &player)) return LiveStart::noThread;
    return LiveStart::started;
}

bool StopLive(ModPlayer& player) {
    Output& output = player.output;
    if (OutputThreadExists(output.thread)) {
        output.stopRequest = 1;
        // A thread still running reads the song and the ring and may call the
        // device: the player stays as it is, and a later stop waits again.
        if (!JoinOutputThread(output.thread, output.stopWaitBound)) return false;
    }
    output.renderBlock = 0;
    CloseDevice(output);
    ResetEndWatch(output);
    return true;
}

bool PlaysLive(const ModPlayer& player) { return OutputThreadExists(player.output.thread); }

}  // namespace modplayer
