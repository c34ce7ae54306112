// The C interface of players: creating, loading, reading, seeking, asking
// and steering one (modplayer.h).
#include <algorithm>
#include <cstring>
#include <new>

#include "load/resources.h"
#include "modplayer.h"
#include "output/error_codes.h"
#include "output/gain.h"
#include "output/live_playback.h"
#include "output/mod_player.h"
#include "output/player_status.h"
#include "output/reading.h"
#include "output/seeking.h"
#include "play/sequencer.h"

using namespace modplayer;

namespace {

// The rate a sampleRate of 0 stands for. Rates from kLowestRate to kHighestRate inclusive are
// accepted, so 8000 and 192000 pass while 7999 fails.
constexpr uint32_t kDefaultRate = 48000;
constexpr uint32_t kLowestRate = 8000;
constexpr uint32_t kHighestRate = 192000;
// An output volume of 1.0 in units of 1/32768; every new player starts at it.
constexpr uint32_t kUnityVolume = 32768;

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The settings checked and in the player's own terms; false when one is out
// of range.
bool TakeSettings(const ModSettings& given, PlayerSettings& settings) {
    // A rate of 0 is taken as the default, so settings left zeroed still give 48000 Hz.
    settings.sampleRate = given.sampleRate == 0 ? kDefaultRate : given.sampleRate;
    if (settings.sampleRate < kLowestRate || settings.sampleRate > kHighestRate) return false;
    // Checked before kModes is indexed by this value below.
    if (!InRange(given.interpolation, MOD_INTERP_NEAREST, MOD_INTERP_CUBIC)) return false;
    if (!InRange(given.stereoSeparation, 0, 100) || !InRange(given.gainMillibel, -2400, 1200)) return false;
    // Any count from -1 upward passes; no upper limit is set.
    if (given.repeatCount < -1) return false;
    constexpr Interpolation kModes[] = {Interpolation::nearest, Interpolation::linear, Interpolation::cubic};
    settings.interpolation = kModes[given.interpolation];
    settings.stereoSeparation = static_cast<uint32_t>(given.stereoSeparation);
    settings.gainMillibel = given.gainMillibel;
    // Worked out once here rather than per block. For example, 0 mB gives 2^15 x 1.0 = 32768,
    // which is unity.
    settings.gainFactor = GainFactor(given.gainMillibel);
    settings.repeatCount = given.repeatCount;
    return true;
}

// A null player counts as having no song, so callers that use this need no separate null check.
bool HasSong(const ModPlayer* player) { return player != nullptr && player->play.song != nullptr; }

// The record the getters read: the block the device plays while the player
// plays live, else what the last read left.
const BlockEntry& SoundingEntry(const ModPlayer& player) {
    const Output& output = player.output;
    if (!PlaysLive(player)) return player.reading.status;
    // The modulo keeps the index inside the ring's entries whatever value soundingBlock holds.
    return output.blockInfo.entries[output.blockInfo.soundingBlock.load(std::memory_order_relaxed) % kRingBlocks];
}

// Counts the filled sample slots of each used instrument and skips empty ones. An instrument with
// 3 of its slots filled adds 3.
uint32_t CountSamples(const Song& song) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < UsedInstruments(song); ++i)
        count += static_cast<uint32_t>(std::count_if(std::begin(song.instruments[i].samples),
                                                     std::end(song.instruments[i].samples),
                                                     [](const Sample* sample) { return sample != nullptr; }));
    return count;
}

}  // namespace

extern "C" {

uint32_t ModVersion(void) { return MOD_VERSION; }

// These defaults are what ModPlayerCreate uses for a null settings pointer, and they pass
// TakeSettings.
void ModSettingsInit(ModSettings* settings) {
    if (settings == nullptr) return;
    *settings = ModSettings{kDefaultRate, MOD_INTERP_LINEAR, 100, 0, 0};
}

// A null settings pointer means the defaults. Out-of-range settings or a failed allocation return
// null, never a half-made player.
ModPlayer* ModPlayerCreate(const ModSettings* given) {
    ModSettings defaults;
    ModSettingsInit(&defaults);
    PlayerSettings settings{};
    if (!TakeSettings(given != nullptr ? *given : defaults, settings)) return nullptr;
    auto* player = new (std::nothrow) ModPlayer{};
    if (player == nullptr) return nullptr;
    InitPlayer(*player, settings);
    // The volume is set after InitPlayer, so a new player starts at unity.
    player->output.volume = kUnityVolume;
    return player;
}

void ModPlayerDestroy(ModPlayer* player) {
    if (player == nullptr) return;
    // An output thread that does not stop still uses the player: it is left
    // to it rather than freed under it.
    if (!StopLive(*player)) return;
    ReleasePlayerSong(*player);
    delete player;
}

int ModPlayerLoad(ModPlayer* player, const void* source, uint32_t length, uint32_t flags) {
    if (player == nullptr) return MOD_ERR_INVALID_ARGUMENT;
    // A running output thread reads the song, so it must end before the song is replaced. If it
    // will not end, nothing changes.
    if (!StopLive(*player)) return MOD_ERR_BUSY;
    // A null source still drops the old song, which leaves the player with none.
    if (source == nullptr) {
        ReleasePlayerSong(*player);
        return MOD_ERR_CANNOT_OPEN;
    }
    // Only the memory and file flags reach the loader. Other bits, such as mfNoLoop or
    // mfSuspended, have no effect through this call.
    return ErrorCodeOf(LoadIntoPlayer(*player, source, length, flags & (mfMemory | mfFile)));
}

// Returns 0 when there is no song, the same as for a song that needed no repairs.
int ModPlayerRepairCount(ModPlayer* player) {
    return HasSong(player) ? static_cast<int>(player->loading.repairs.count) : 0;
}

const char* ModPlayerRepairText(ModPlayer* player, int index) {
    // Returns null when there is no song or the index lies outside the stored text lines.
    if (!HasSong(player) || index < 0 || static_cast<uint32_t>(index) >= player->loading.repairTexts.count)
        return nullptr;
    return player->loading.repairTexts.lines[index];
}

size_t ModPlayerRead(ModPlayer* player, int16_t* interleavedStereo, size_t frames) {
    // Reading is for offline rendering: while the player plays live, this returns 0 and leaves the
    // buffer untouched.
    if (player == nullptr || interleavedStereo == nullptr || PlaysLive(*player)) return 0;
    // With no song the whole buffer is zeroed, two values per frame (512 frames clear 1024
    // values), yet 0 frames are reported.
    if (!HasSong(player)) {
        std::fill(interleavedStereo, interleavedStereo + 2 * frames, int16_t{0});
        return 0;
    }
    return ReadFrames(*player, interleavedStereo, frames);
}

// Works as ModPlayerRead but delivers float samples.
size_t ModPlayerReadFloat(ModPlayer* player, float* interleavedStereo, size_t frames) {
    if (player == nullptr || interleavedStereo == nullptr || PlaysLive(*player)) return 0;
    if (!HasSong(player)) {
        std::fill(interleavedStereo, interleavedStereo + 2 * frames, 0.0f);
        return 0;
    }
    return ReadFramesAsFloat(*player, interleavedStereo, frames);
}

// Returns -1 for no song, otherwise the length of one pass in milliseconds as PassMilliseconds
// works it out.
int64_t ModPlayerDuration(ModPlayer* player) { return HasSong(player) ? PassMilliseconds(*player) : -1; }

int64_t ModPlayerDurationFrames(ModPlayer* player) { return HasSong(player) ? PassFrames(*player) : -1; }

int ModPlayerSeekOrder(ModPlayer* player, uint32_t order, uint32_t row) {
    if (player == nullptr) return MOD_ERR_INVALID_ARGUMENT;
    if (!HasSong(player)) return MOD_ERR_NO_SONG;
    // The row is only held to at most 255 here; it is not checked against the row count of that
    // order's pattern.
    if (order >= player->song.songLength || row > 255) return MOD_ERR_INVALID_ARGUMENT;
    // Holding the render lock keeps the output thread from rendering while the position changes,
    // so a live player can seek too.
    std::lock_guard<std::mutex> hold(player->output.renderLock);
    SeekToPosition(*player, order, row);
    return MOD_OK;
}

int ModPlayerSeekTime(ModPlayer* player, int64_t milliseconds) {
    if (player == nullptr || milliseconds < 0) return MOD_ERR_INVALID_ARGUMENT;
    if (!HasSong(player)) return MOD_ERR_NO_SONG;
    // Converts milliseconds to a frame at the player's rate, truncating. For example, 1500 ms at
    // 48000 Hz is frame 72000, and 1 ms at 44100 Hz gives 44.
    const uint64_t frame = static_cast<uint64_t>(milliseconds) * player->settings.sampleRate / 1000;
    std::lock_guard<std::mutex> hold(player->output.renderLock);
    SeekToFrame(*player, frame);
    return MOD_OK;
}

int ModPlayerGetStatus(ModPlayer* player, ModStatus* status) {
    if (player == nullptr || status == nullptr) return MOD_ERR_INVALID_ARGUMENT;
    *status = ModStatus{};
    if (!HasSong(player)) return MOD_ERR_NO_SONG;
    const Song& song = player->song;
    const BlockEntry& entry = SoundingEntry(*player);
    const uint32_t position = entry.songPosition.load(std::memory_order_acquire);
    const uint32_t speedAndBpm = entry.speedAndBpm.load(std::memory_order_relaxed);
    const uint32_t levels = entry.levels.load(std::memory_order_relaxed);
    // The position word holds the order in its high 16 bits and the row in its low 16: 0x00030010
    // is order 3, row 16. Speed with bpm, and the left and right levels, are packed the same way.
    status->order = position >> 16;
    status->row = position & 0xFFFF;
    // The pattern and its row count fall back to 0 when an index lies outside the song's tables.
    status->pattern = status->order < song.songLength ? song.orderTable[status->order] : 0;
    status->patternRows = status->pattern < song.patternCount ? song.patterns[status->pattern].rowCount : 0;
    status->speed = speedAndBpm >> 16;
    status->bpm = speedAndBpm & 0xFFFF;
    status->milliseconds = entry.songTimeMs.load(std::memory_order_relaxed);
    status->levels[0] = static_cast<uint16_t>(levels >> 16);
    status->levels[1] = static_cast<uint16_t>(levels & 0xFFFF);
    // Live, "ended" means the output thread found the song's last sound played and stopped itself.
    // Offline, it is the sequencer's own end of song.
    status->ended = PlaysLive(*player) ? player->output.playbackEnded.load() : player->play.songEnded.load();
    return MOD_OK;
}

int ModPlayerGetInfo(ModPlayer* player, ModInfo* info) {
    if (player == nullptr || info == nullptr) return MOD_ERR_INVALID_ARGUMENT;
    *info = ModInfo{};
    if (!HasSong(player)) return MOD_ERR_NO_SONG;
    const Song& song = player->song;
    std::memcpy(info->title, song.name, sizeof song.name);
    std::memcpy(info->tracker, song.tracker, sizeof song.tracker);
    info->channels = song.channelCount;
    info->patterns = song.patternCount;
    info->instruments = UsedInstruments(song);
    info->samples = CountSamples(song);
    info->songLength = song.songLength;
    info->restartPosition = song.restartPosition;
    info->initialSpeed = song.defaultSpeed;
    info->initialBpm = song.defaultBpm;
    info->linearFrequencies = LinearFrequencies(song) ? 1 : 0;
    return MOD_OK;
}

// Returns null for no song or for an instrument past the used ones.
const char* ModPlayerInstrumentName(ModPlayer* player, uint32_t instrument) {
    if (!HasSong(player) || instrument >= UsedInstruments(player->song)) return nullptr;
    return player->song.instruments[instrument].name;
}

const char* ModPlayerSampleName(ModPlayer* player, uint32_t instrument, uint32_t sample) {
    // Slots run from 0 to 15, and an empty slot has no name, so it gives null.
    if (!HasSong(player) || instrument >= UsedInstruments(player->song) || sample >= 16) return nullptr;
    const Instrument& held = player->song.instruments[instrument];
    return held.samples[sample] != nullptr ? held.sampleNames[sample] : nullptr;
}

int ModPlayerSetMutedChannels(ModPlayer* player, uint64_t mask) {
    if (player == nullptr) return MOD_ERR_INVALID_ARGUMENT;
    // Stored at once, without the render lock, whether or not a song is loaded or the player plays
    // live.
    player->mix.mutedChannels.store(mask, std::memory_order_relaxed);
    return MOD_OK;
}

int ModPlayerStart(ModPlayer* player) {
    if (player == nullptr) return MOD_ERR_INVALID_ARGUMENT;
    if (!HasSong(player)) return MOD_ERR_NO_SONG;
    // Already playing and not yet ended: there is nothing to do. A live player whose song has
    // played out goes through a full stop and a fresh start.
    if (PlaysLive(*player) && !player->output.playbackEnded) return MOD_OK;
    // Collects an ended output thread, or gives up if one will not stop, before a new device is
    // opened.
    if (!StopLive(*player)) return MOD_ERR_BUSY;
    if (OpenDevice(*player) == nullptr) return MOD_ERR_NO_AUDIO_DEVICE;
    const LiveStart result = BeginLive(*player);
    if (result == LiveStart::started) return MOD_OK;
    // On failure the partly started playback is stopped again, which closes the device.
    StopLive(*player);
    return result == LiveStart::noDevice ? MOD_ERR_NO_AUDIO_DEVICE : MOD_ERR_NO_THREAD;
}

// Stops live output but keeps the song loaded, so ModPlayerStart can play it again.
void ModPlayerStop(ModPlayer* player) {
    if (player != nullptr) StopLive(*player);
}

// While paused, each rendered block is silent and the song does not advance.
void ModPlayerPause(ModPlayer* player) {
    if (player != nullptr) player->output.paused = 1;
}

void ModPlayerResume(ModPlayer* player) {
    if (player != nullptr) player->output.paused = 0;
}

// On a miss the size is written as 0 and null is returned.
const void* ModFindResource(const char* type, const char* name, uint32_t* size) {
    const Resource* found = FindResource(type, name);
    if (size != nullptr) *size = found != nullptr ? found->size : 0;
    return found != nullptr ? found->data : nullptr;
}

// Any index of 25 or above gives unity; 30, for example, gives 32768.
void ModPlayerSetVolume(ModPlayer* player, uint32_t index) {
    if (player != nullptr) player->output.volume = VolumeStep(index);
}

}  // extern "C"
