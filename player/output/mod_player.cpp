/*
 * Sets up and tears down a player's record. InitPlayer fills every part from the settings;
 * LoadIntoPlayer replaces the song and attaches the playback and the duration probe to it;
 * ReleasePlayerSong empties the song-dependent parts again. A load that fails at any step ends as
 * ReleasePlayerSong leaves the player, with only the failure kept. OutputScale folds volume and
 * gain into the single factor the conversions use.
 */
#include "output/mod_player.h"

#include <algorithm>

#include "load/loader.h"
#include "output/gain.h"
#include "output/live_playback.h"
#include "output/player_status.h"
#include "song/heap.h"
#include "system/system.h"

namespace modplayer {

namespace {

constexpr std::chrono::milliseconds kStopWaitBound{5000};

// A repeat count of -1 gives no end after a pass and no extra passes, so the song loops for ever;
// a count of 2 ends after the first pass plus 2 more.
void InitPlayback(PlayState& play, const PlayerSettings& settings) {
    play.sampleRate = settings.sampleRate;
    play.endAfterOnePass = settings.repeatCount >= 0;
    play.extraPasses = std::max(settings.repeatCount, 0);
    play.noLoop = 0;
}

void InitOutput(Output& output) {
    output.backend = &SystemAudioBackend();
    output.device = nullptr;
    output.stopWaitBound = kStopWaitBound;
    output.releaseSongAtEnd = false;
    std::fill(std::begin(output.ring), std::end(output.ring), 0);
    output.renderBlock = 0;
    output.stopRequest = 0;
    output.paused = 0;
    output.volume = 0;
    output.blockInfo.Reset();
    output.framesRendered = 0;
    output.devicePosition = 0;
    output.endOfSoundKnown = false;
    output.endOfSound = 0;
    output.playbackEnded = false;
}

// The probe's own channels and voices, beside the song's.
bool PrepareDurationProbe(ModPlayer& player) {
    const Song& song = player.song;
    DurationProbe& probe = player.duration;
    // Both arrays come from the song's heap, so they count against its budget; ReleasePlayerSong
    // clears these pointers along with the song.
    probe.channels = static_cast<Channel*>(HeapAlloc(song.heap, song.channelCount * sizeof(Channel)));
    probe.voices = static_cast<Voice*>(HeapAlloc(song.heap, 2 * song.channelCount * sizeof(Voice)));
    probe.known = false;
    // False when either allocation failed, which LoadIntoPlayer reports as overMemoryBudget.
    return probe.channels != nullptr && probe.voices != nullptr;
}

}  // namespace

uint32_t OutputScale(const ModPlayer& player) {
    const uint64_t volume = player.output.volume.load(std::memory_order_relaxed);
    // Volume 0 keeps the step of 1 its table has, which the 16-bit conversion
    // rounds to silence at unity gain only: it is silence at every gain and
    // in floats too (test Settings.VolumeZeroIsSilenceAtAnyGainInBothFormats).
    if (volume == VolumeStep(0)) return 0;
    // The product is taken in 64 bits and brought back to 1/32768: unity volume 32768 with gain
    // factor 32768 gives 32768 * 32768 >> 15 = 32768.
    return static_cast<uint32_t>(volume * player.settings.gainFactor >> 15);
}

void InitPlayer(ModPlayer& player, const PlayerSettings& settings) {
    player.settings = settings;
    player.song = Song{};
    player.loading.lastFailure = LoadFailure::none;
    player.loading.source.fileHandle = kNoFile;
    player.loading.repairs.count = 0;
    player.loading.repairTexts.count = 0;
    InitPlayback(player.play, settings);
    player.mix.settings = MakeMixSettings(settings.sampleRate, settings.interpolation);
    player.mix.mutedChannels = 0;
    InitOutput(player.output);
    player.reading.framesRead = 0;
    player.reading.status.Reset();
    player.duration.known = false;
}

LoadFailure LoadIntoPlayer(ModPlayer& player, const void* source, uint32_t length, uint32_t flags) {
    // The old song is let go of before loading, so even a failed load leaves the player without a
    // song.
    ReleasePlayerSong(player);
    LoadFailure failure = LoadSong(player.song, player.loading.source, player.loading.repairs, source, length, flags);
    // Playback and probe take memory from the new song's heap; running short there is reported as
    // over the memory budget.
    if (failure == LoadFailure::none &&
        (!AttachPlayback(player.play, player.song, player.settings.sampleRate) || !PrepareDurationProbe(player)))
        failure = LoadFailure::overMemoryBudget;
    player.loading.lastFailure = failure;
    // On failure the partly built song is released as well, leaving lastFailure as the only trace
    // of the load.
    if (failure != LoadFailure::none) {
        ReleasePlayerSong(player);
        return failure;
    }
    WordRepairs(player.loading.repairs, player.loading.repairTexts);
    player.reading.framesRead = 0;
    // The getters start out describing where the song stands after attaching, at time 0.
    RecordSongState(player.play, player.reading.status, 0);
    return failure;
}

void ReleasePlayerSong(ModPlayer& player) {
    DetachPlayback(player.play);
    ReleaseSong(player.song);
    player.loading.repairs.count = 0;
    player.loading.repairTexts.count = 0;
    player.duration.known = false;
    player.duration.channels = nullptr;
    player.duration.voices = nullptr;
    player.output.renderBlock = 0;
    player.output.blockInfo.Reset();
    player.output.framesRendered = 0;
    player.reading.framesRead = 0;
    player.reading.status.Reset();
}

}  // namespace modplayer
