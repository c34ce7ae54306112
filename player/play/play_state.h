// One song's playback: what the sequencer moves from tick to tick. The song
// itself is only read; the channels and voices are the playback's own,
// taken from the song's heap when the playback is attached to it.
#pragma once

#include <atomic>
#include <cstdint>

#include "play/one_pass.h"
#include "song/channel.h"
#include "song/song.h"
#include "song/voice.h"

namespace modplayer {

// A jump asked for by a controlling thread, handed to the sequencer as one
// word: bit 31 set = pending, low 16 bits = order position (already checked
// against songLength). The sequencer takes it at the next row tick.
inline constexpr uint32_t kJumpPending = 0x80000000u;

struct PlayState {
    const Song* song;     // null until attached
    Channel* channels;    // song->channelCount
    Voice* voices;        // channel c owns voices 2c and 2c + 1
    uint32_t sampleRate;  // output frames per second: the tick's length and the pitch steps follow it

    // Sequencing.
    uint32_t samplesPerTick;
    int32_t samplesLeft;  // of the tick that sounds
    int32_t globalVolume;
    int32_t tick;
    int32_t speed;
    int32_t order;
    int32_t row;
    int32_t patternDelay;
    int32_t nextOrder;  // -1 none
    int32_t nextRow;    // -1 none
    // The row the next pattern starts at when this one ends without a jump:
    // 0, or the row a pattern loop last jumped back to.
    int32_t nextPatternRow;
    uint8_t globalVolumeSlideMemory;
    bool positionJumpSeen;  // by a position jump in the row being processed

    // How the song ends. With `endAfterOnePass` a pass ends where the song
    // first comes back to a row it played (see one_pass.h); `passesLeft` more
    // passes then begin, each where the song goes on, before it ends.
    bool endAfterOnePass;
    // Only the song's course is followed: of each row only the effects that
    // move the song run, and no channel plays. Enough to time the song.
    bool courseOnly;
    int32_t extraPasses;  // set with endAfterOnePass
    int32_t passesLeft;
    OnePass pass;
    std::atomic<uint8_t> noLoop;  // the order list's end ends the song
    std::atomic<uint32_t> jumpRequest;
    // Set once the song is over; later ticks render nothing.
    std::atomic<bool> songEnded;
};

// Takes the channels and voices for `song` from its heap and starts the
// playback at its beginning. False when the heap cannot hold them.
bool AttachPlayback(PlayState& play, const Song& song, uint32_t sampleRate);
// Back to the song's beginning, as attached: every channel and voice silent,
// the song's initial speed and tempo, the first order position next, the
// song's end not yet reached. The way it ends (noLoop, one pass) stays.
void RestartPlayback(PlayState& play);
// Forgets the song; the playback plays nothing until attached again.
void DetachPlayback(PlayState& play);

}  // namespace modplayer
