// One player: everything a song's playback needs, in one record that the
// caller creates and destroys (ModPlayerCreate, ModPlayerDestroy). Players
// share nothing, so several play at once, each on its own thread. The
// classic functions of modplayer.h work on a default player of their own
// (classic_api.cpp).
//
// The record is grouped by concern, each part the record of its layer:
// the song as loaded, the load that made it, the sequencer's playback, the
// mixer, and the output (live playback through a device, or frames pulled
// by the caller).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "load/load_failure.h"
#include "load/repairs.h"
#include "load/source.h"
#include "mix/mix_state.h"
#include "output/output_state.h"
#include "output/repair_text.h"
#include "play/play_state.h"
#include "song/song.h"

namespace modplayer {

struct PlayerSettings {
    uint32_t sampleRate;  // 8000..192000
    Interpolation interpolation;
    uint32_t stereoSeparation;  // 0..100 %
    int32_t gainMillibel;       // -2400..1200
    uint32_t gainFactor;        // the gain in 1/32768: 32768 is 0 mB
    int32_t repeatCount;        // passes after the first; -1 for ever
};

struct Loading {
    LoadFailure lastFailure;  // of the last load; none when it succeeded
    Source source;            // of the load in progress
    Repairs repairs;          // what the load of the song mended; none without a song
    RepairTexts repairTexts;  // the same in words, for the C interface
};

// The frames a caller pulls (ModPlayerRead), and what the last pull leaves
// for the getters, which may run on another thread.
struct Reading {
    uint64_t framesRead;  // of song since the start or the last seek by time
    BlockEntry status;
};

// The length of one pass, found once by running a second playback of the
// song through it without mixing (its own channels and voices, so the
// playback that sounds is not touched).
struct DurationProbe {
    std::mutex lock;
    bool known;
    int64_t frames;  // -1: the song never ends
    Channel* channels;
    Voice* voices;
};

}  // namespace modplayer

struct ModPlayer {
    modplayer::PlayerSettings settings;
    modplayer::Song song;
    modplayer::Loading loading;
    modplayer::PlayState play;
    modplayer::MixState mix;
    modplayer::Output output;
    modplayer::Reading reading;
    modplayer::DurationProbe duration;
};

namespace modplayer {

// The settings' one word of output scale: the output volume (ModSetVolume's
// step, 32768 at unity) times the gain, in 1/32768.
uint32_t OutputScale(const ModPlayer& player);

// Sets up `player` in place, stopped and empty, with `settings` (checked).
void InitPlayer(ModPlayer& player, const PlayerSettings& settings);

// Loads a module into the player as ModPlay's first three arguments name
// it, and makes it ready to play from its start. Live playback must have
// stopped (live_playback.h).
LoadFailure LoadIntoPlayer(ModPlayer& player, const void* source, uint32_t length, uint32_t flags);

// Lets go of the song: its heap, the playback attached to it and the
// getters' records.
void ReleasePlayerSong(ModPlayer& player);

}  // namespace modplayer
