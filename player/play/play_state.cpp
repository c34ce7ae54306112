/*
 * Attaches a playback to a song, resets it to the song's start, and detaches it. Attaching must
 * come first, since restarting reads the song and writes the channels and voices that attaching
 * took.
 */
#include "play/play_state.h"

#include <cstring>

#include "play/sequencer.h"
#include "song/heap.h"

namespace modplayer {

bool AttachPlayback(PlayState& play, const Song& song, uint32_t sampleRate) {
    // Two voices per channel: 4 channels take 8 voices.
    const std::size_t voiceBytes = 2 * song.channelCount * sizeof(Voice);
    void* voices = HeapAlloc(song.heap, voiceBytes);
    void* channels = HeapAlloc(song.heap, song.channelCount * sizeof(Channel));
    // On failure the playback is left as it was.
    if (voices == nullptr || channels == nullptr) return false;
    play.song = &song;
    play.voices = static_cast<Voice*>(voices);
    play.channels = static_cast<Channel*>(channels);
    play.sampleRate = sampleRate;
    RestartPlayback(play);
    return true;
}

// Playback begins at order position 0, row 0: the first row tick takes them
// from nextOrder and nextRow.
void RestartPlayback(PlayState& play) {
    const Song& song = *play.song;
    for (uint32_t c = 0; c < song.channelCount; ++c) {
        play.channels[c] = Channel{};
        play.voices[2 * c] = Voice{};
        play.voices[2 * c + 1] = Voice{};
        // Each channel starts on the first of its pair of voices.
        play.channels[c].voice = &play.voices[2 * c];
        play.voices[2 * c].stepWhole = 1;
    }
    // SetBpm reads sampleRate, which AttachPlayback sets before calling this.
    SetBpm(play, song.defaultBpm);
    play.globalVolume = 64;
    play.speed = song.defaultSpeed;
    play.tick = 0;
    play.samplesLeft = 0;
    play.patternDelay = 0;
    play.order = 0;
    play.row = 0;
    play.nextOrder = 0;
    play.nextRow = 0;
    play.nextPatternRow = 0;
    play.globalVolumeSlideMemory = 0;
    play.positionJumpSeen = false;
    play.jumpRequest = 0;
    play.songEnded = false;
    // Every restart allows the full count of extra passes again.
    play.passesLeft = play.extraPasses;
    StartPass(play.pass);
}

void DetachPlayback(PlayState& play) {
    play.song = nullptr;
    play.channels = nullptr;
    play.voices = nullptr;
    play.songEnded = false;
    play.jumpRequest = 0;
}

}  // namespace modplayer
