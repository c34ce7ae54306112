/*
 * Measures and moves a player's song. PassFrames plays a separate probe PlayState, sharing the
 * song but using the duration probe's own channels and voices, through AdvanceTick one tick at a
 * time, and keeps the sum under the probe's lock. SeekToFrame restarts the sounding playback and
 * skips ahead, setting the read and rendered counters to the frames actually passed.
 * SeekToPosition only sets the next order and row and clears the tick state, so the move happens
 * on the next tick.
 */
#include "output/seeking.h"

#include <algorithm>

#include "output/player_status.h"
#include "output/reading.h"
#include "play/sequencer.h"

namespace modplayer {

namespace {

// Runs `probe` through one pass, tick by tick, counting the frames each tick
// lasts as the renderer does: samplesPerTick as it stands after the tick's
// effects.
int64_t MeasurePass(PlayState& probe) {
    // The frame limit grows with the rate: at 44100 Hz an hour is 158,760,000 frames.
    const uint64_t limit = kLongestPassSeconds * probe.sampleRate;
    uint64_t frames = 0;
    for (uint64_t ticks = 0; frames < limit && ticks < kLongestPassTicks; ++ticks) {
        if (!AdvanceTick(probe)) return static_cast<int64_t>(frames);
        // A tick of 0 samples still counts one frame, so the frame limit is approached on every
        // tick.
        frames += std::max<uint32_t>(probe.samplesPerTick, 1);
    }
    // Either limit reached without an end counts as a song that never ends.
    return -1;
}

}  // namespace

int64_t PassFrames(ModPlayer& player) {
    DurationProbe& duration = player.duration;
    std::lock_guard<std::mutex> hold(duration.lock);
    // A cached -1 is returned as well, so a song found endless is not measured again.
    if (duration.known) return duration.frames;
    if (player.play.song == nullptr || duration.channels == nullptr) return -1;
    PlayState probe{};
    probe.song = player.play.song;
    probe.channels = duration.channels;
    probe.voices = duration.voices;
    probe.sampleRate = player.settings.sampleRate;
    probe.noLoop = 1;
    probe.endAfterOnePass = true;
    probe.courseOnly = true;
    RestartPlayback(probe);
    duration.frames = MeasurePass(probe);
    duration.known = true;
    return duration.frames;
}

int64_t PassMilliseconds(ModPlayer& player) {
    const int64_t frames = PassFrames(player);
    if (frames < 0) return -1;
    const int64_t rate = player.settings.sampleRate;
    // Half the rate is added before dividing so the result rounds: 23 frames at 44100 Hz, (23000 +
    // 22050) / 44100 = 1 ms.
    return (frames * 1000 + rate / 2) / rate;
}

uint64_t SeekToFrame(ModPlayer& player, uint64_t frame) {
    RestartPlayback(player.play);
    const uint64_t passed = SkipFrames(player, frame);
    player.reading.framesRead = passed;
    player.output.framesRendered = passed;
    RecordSongState(player.play, player.reading.status, passed);
    return passed;
}

void SeekToPosition(ModPlayer& player, uint32_t order, uint32_t row) {
    PlayState& play = player.play;
    play.nextOrder = static_cast<int32_t>(order);
    play.nextRow = static_cast<int32_t>(row);
    play.nextPatternRow = 0;
    play.tick = 0;
    play.patternDelay = 0;
    play.samplesLeft = 0;
    play.songEnded = false;
    // The new pass counts its repeats from the full number again.
    play.passesLeft = play.extraPasses;
    StartPass(play.pass);
}

}  // namespace modplayer
