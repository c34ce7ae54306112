// The classic interface: ModPlay and its controls and getters, and offline
// rendering block by block, all on the default player.
#include <cstring>
#include <new>

#include "modplayer.h"
#include "output/default_player.h"
#include "output/gain.h"
#include "output/live_playback.h"
#include "play/sequencer.h"

using namespace modplayer;

namespace {

constexpr uint32_t kUnityVolume = 32768;

PlayerSettings ClassicSettings() {
    PlayerSettings settings{};
    settings.sampleRate = 48000;
    settings.interpolation = Interpolation::linear;
    settings.stereoSeparation = 100;
    settings.gainFactor = GainFactor(0);
    settings.repeatCount = -1;
    return settings;
}

// The song's end and its looping as the flags ask: at the order list's end
// with mfNoLoop, else never.
void TakeFlags(ModPlayer& player, uint32_t flags) {
    player.play.noLoop = (flags & mfNoLoop) ? 1 : 0;
    player.play.endAfterOnePass = false;
    player.output.paused = (flags & mfSuspended) ? 1 : 0;
    if (player.output.volume == 0) player.output.volume = kUnityVolume;
}

void* Fail() {
    TearDown();
    return nullptr;
}

const BlockEntry& SoundingEntry() {
    const BlockInfoRecord& info = DefaultPlayer().output.blockInfo;
    return info.entries[info.soundingBlock.load(std::memory_order_relaxed) % kRingBlocks];
}

}  // namespace

namespace modplayer {

ModPlayer& DefaultPlayer() {
    alignas(ModPlayer) static unsigned char storage[sizeof(ModPlayer)];
    static ModPlayer* const player = [] {
        auto* made = new (storage) ModPlayer{};
        InitPlayer(*made, ClassicSettings());
        made->output.releaseSongAtEnd = true;
        return made;
    }();
    return *player;
}

void TearDown() {
    ModPlayer& player = DefaultPlayer();
    if (!StopLive(player)) return;
    ReleasePlayerSong(player);
    player.play.endAfterOnePass = false;
}

}  // namespace modplayer

extern "C" {

void* ModPlay(const void* source, uint32_t length, uint32_t flags) {
    TearDown();
    ModPlayer& player = DefaultPlayer();
    if (source == nullptr || PlaysLive(player)) return nullptr;
    TakeFlags(player, flags);
    OpenDevice(player);
    if (LoadIntoPlayer(player, source, length, flags) != LoadFailure::none) return Fail();
    if (BeginLive(player) != LiveStart::started) return Fail();
    return &player.output.device;
}

void ModStop(void) { TearDown(); }

void ModPause(void) { DefaultPlayer().output.paused = 1; }

void ModResume(void) { DefaultPlayer().output.paused = 0; }

void ModSetVolume(uint32_t index) { DefaultPlayer().output.volume = VolumeStep(index); }

void ModJumpToOrder(uint32_t order) { RequestJump(DefaultPlayer().play, order); }

uint32_t ModGetLevels(void) { return SoundingEntry().levels.load(std::memory_order_relaxed); }

uint32_t ModGetPosition(void) { return SoundingEntry().songPosition.load(std::memory_order_relaxed); }

uint32_t ModGetTime(void) { return DefaultPlayer().output.blockInfo.timeMs.load(std::memory_order_relaxed); }

const char* ModGetTitle(void) { return DefaultPlayer().song.title; }

int ModRenderStart(const void* source, uint32_t length, uint32_t flags) {
    ModStop();
    if (source == nullptr) return 0;
    ModPlayer& player = DefaultPlayer();
    TakeFlags(player, flags);
    if (LoadIntoPlayer(player, source, length, flags) == LoadFailure::none) return 1;
    ModStop();
    return 0;
}

uint32_t ModRenderBlock(int16_t* frames) {
    ModPlayer& player = DefaultPlayer();
    Output& output = player.output;
    const std::size_t blockValues = std::size_t{kBlockFrames} * 2;
    if (player.play.song == nullptr || player.play.songEnded) {
        if (frames != nullptr) std::memset(frames, 0, blockValues * sizeof(int16_t));
        return 0;
    }
    const uint32_t block = output.renderBlock;
    const bool wasPaused = output.paused != 0;
    const uint32_t songFrames = RenderRingBlock(player);
    if (frames != nullptr) std::memcpy(frames, output.ring + block * blockValues, blockValues * sizeof(int16_t));
    // The block handed out is the one that sounds, so the getters describe it
    // as they describe the block the device plays; while paused the sounding
    // block stands still, as it does during playback.
    if (!wasPaused) output.blockInfo.soundingBlock = block;
    return songFrames;
}

}  // extern "C"
