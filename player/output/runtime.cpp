// ModPlay and ModStop, the output thread, and the end of a song that does
// not loop.
#include "output/runtime.h"

#include <chrono>
#include <thread>

#include "load/loader.h"
#include "modplayer.h"
#include "play/one_pass.h"
#include "output/output_thread.h"
#include "play/player_state.h"
#include "mix/render.h"
#include "play/song.h"

namespace modplayer {

AudioDevice* waveOut = nullptr;

namespace {

constexpr uint32_t kBlockBytes = kBlockFrames * 4;
constexpr uint32_t kRingBytes = kRingBlocks * kBlockBytes;
// Far longer than a block takes to render; a thread that has not ended by
// then is left alone rather than have its song freed under it.
std::chrono::milliseconds stopWaitBound{5000};
constexpr std::chrono::milliseconds kPollInterval{5};

// Where the device stood when we last looked, as a byte count since it started.
uint32_t devicePosition = 0;
// The byte count at which the device has played the last sound of a song
// that ended, once it is known.
bool endOfSoundKnown = false;
uint32_t endOfSound = 0;
std::atomic<bool> playbackEnded{false};

void ClearBlockInfo() {
    BlockInfo.soundingBlock = 0;
    BlockInfo.timeMs = 0;
    for (BlockEntry& entry : BlockInfo.entries) {
        entry.levels = 0;
        entry.songPosition = 0;
    }
}

void CloseDevice() {
    AudioDevice* device = waveOut;
    if (device == nullptr) return;
    waveOut = nullptr;
    const AudioBackend& audio = CurrentAudioBackend();
    audio.stop(device);
    audio.detachRing(device);
    audio.close(device);
}

// Everything but the thread: what the output thread may do to itself.
// ReleaseSong also empties the title.
void ReleaseDeviceAndSong() {
    renderBlock = 0;
    CloseDevice();
    ReleaseSong();
    ClearBlockInfo();
}

// The device plays block b next when it comes round to it: the start of the
// block it is in now, plus the blocks from there to b.
uint32_t NextPlayStart(uint32_t block) {
    const uint32_t deviceBlock = (devicePosition / kBlockBytes) % kRingBlocks;
    const uint32_t ahead = (block + kRingBlocks - deviceBlock) % kRingBlocks;
    return devicePosition - devicePosition % kBlockBytes + ahead * kBlockBytes;
}

// Renders one block and, when the song ends inside it, notes the byte count
// at which the device will have played its last sound.
void RenderAndWatchForEnd() {
    const uint32_t block = renderBlock;
    const bool wasEnded = songEnded;
    const uint32_t songFrames = RenderBlock();
    if (!wasEnded && songEnded && !endOfSoundKnown) {
        endOfSound = NextPlayStart(block) + songFrames * 4;
        endOfSoundKnown = true;
    }
}

bool EndOfSoundPlayed() { return endOfSoundKnown && static_cast<int32_t>(devicePosition - endOfSound) >= 0; }

// The song has played out: release the device and the song from the output
// thread itself; the next TearDown collects the ended thread.
void SelfStop() {
    stopRequest = 1;
    ReleaseDeviceAndSong();
    playbackEnded = true;
}

uint32_t DeviceBlock() { return (devicePosition / kBlockBytes) % kRingBlocks; }

void ReadDevicePosition() { devicePosition = CurrentAudioBackend().position(waveOut); }

// The output thread: whenever the device has entered a new block, render the
// one it has just left, so the ring stays 15 blocks ahead of what is heard.
void RunOutput() {
    ReadDevicePosition();
    for (;;) {
        std::this_thread::sleep_for(kPollInterval);
        if (stopRequest) return;
        if (EndOfSoundPlayed()) {
            SelfStop();
            return;
        }
        if (renderBlock == DeviceBlock()) {
            ReadDevicePosition();
            continue;
        }
        if (!paused) BlockInfo.soundingBlock = (BlockInfo.soundingBlock + 1) % kRingBlocks;
        RenderAndWatchForEnd();
    }
}

void ResetEndWatch() {
    devicePosition = 0;
    endOfSoundKnown = false;
    endOfSound = 0;
    playbackEnded = false;
    songEnded = false;
}

void* Fail() {
    TearDown();
    return nullptr;
}

}  // namespace

void TearDown() {
    if (OutputThreadExists()) {
        stopRequest = 1;
        // A thread still running reads the song and the ring and may call the
        // device: the player stays as it is, and a later TearDown waits again.
        if (!JoinOutputThread(stopWaitBound)) return;
    }
    ReleaseDeviceAndSong();
    ResetEndWatch();
    jumpRequest = 0;
    endAfterOnePass = false;
}

bool PlaybackEnded() { return playbackEnded; }

void SetStopWaitBound(std::chrono::milliseconds bound) { stopWaitBound = bound; }

void* StartPlayback(const void* module, uint32_t length, uint32_t flags, bool onePass) {
    TearDown();
    if (module == nullptr || OutputThreadExists()) return nullptr;
    endAfterOnePass = onePass;
    if (onePass) {
        flags |= mfNoLoop;
        StartPass();
    }
    noLoop = (flags & mfNoLoop) ? 1 : 0;
    paused = (flags & mfSuspended) ? 1 : 0;
    if (outputVolume == 0) outputVolume = 32768;
    const AudioBackend& audio = CurrentAudioBackend();
    waveOut = audio.open();
    if (!LoadSong(module, length, flags)) return Fail();
    if (waveOut != nullptr) audio.attachRing(waveOut, RingBuffer, kRingBytes);
    do {
        RenderAndWatchForEnd();
    } while (renderBlock != 0);
    stopRequest = 0;
    if (waveOut == nullptr || !audio.start(waveOut)) return Fail();
    if (!StartOutputThread(RunOutput)) return Fail();
    return &waveOut;
}

}  // namespace modplayer

using namespace modplayer;

extern "C" {

void* ModPlay(const void* source, uint32_t length, uint32_t flags) {
    return StartPlayback(source, length, flags, false);
}

void ModStop(void) { TearDown(); }

}  // extern "C"
