/*
 * Puts the shared player records back to their start in three groups (loading, sequencing and
 * output), after stopping playback.
 */
#include "output/player_reset.h"

#include <algorithm>
#include <cstring>

#include "modplayer.h"
#include "output/audio_device.h"
#include "output/output_thread.h"
#include "play/player_state.h"

namespace modplayer {

namespace {

void ResetLoading() {
    // The open source is closed before its record is cleared; clearing first would lose the close
    // callback.
    if (moduleSource.close != nullptr) moduleSource.close();
    source = SourceState{};
    moduleSource = ModuleSource{};
    fileReadObserver = nullptr;
}

void ResetSequencing() {
    positionJumpSeen = false;
    endAfterOnePass = false;
    noLoop = 0;
    jumpRequest = 0;
    songEnded = false;
}

void ResetOutput() {
    std::fill(std::begin(MixBuffer), std::end(MixBuffer), 0);
    std::fill(std::begin(RingBuffer), std::end(RingBuffer), 0);
    renderBlock = 0;
    stopRequest = 0;
    paused = 0;
    outputVolume = 0;
    mutedChannels = 0;
    BlockInfo.Reset();
}

}  // namespace

void ResetPlayer() {
    ModStop();
    // A thread still running after ModStop keeps using these records, so none of them is touched.
    if (OutputThreadExists()) return;
    UseAudioBackend(nullptr);
    song = Song{};
    std::memset(title, 0, sizeof title);
    ResetLoading();
    ResetSequencing();
    ResetOutput();
}

}  // namespace modplayer
