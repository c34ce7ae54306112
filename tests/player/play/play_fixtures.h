// What the playback's tests share: a song with the flags asked for, and the
// voice update's fixture: a song of two channels whose records live in the
// test, one channel set up to sound, and a playback at 48000 Hz over them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "play/play_state.h"
#include "play/voice_update.h"
#include "song/channel.h"
#include "song/song.h"
#include "song/voice.h"

namespace modplayer {

inline Song SongWithFlags(uint16_t flags) {
    Song song{};
    song.flags = flags;
    return song;
}

class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        song.flags = xm::kLinearFrequencies;
        song.channelCount = 2;
        play.song = &song;
        play.sampleRate = 48000;
        play.globalVolume = 64;
        play.voices = voices;
        channel.voice = &voices[0];
        channel.volume = 64;
        channel.panning = 128;
        channel.volumeEnvelope.level = 64;
        channel.panningEnvelope.level = 32;
        channel.fadeoutVolume = 65536;
        channel.period = 4608;
        sample.volume = 64;
    }

    void Update(uint8_t flags) {
        channel.updateFlags = flags;
        channel.periodOffset = 0;
        UpdateVoice(play, channel, sample, instrument);
    }

    Song song{};
    PlayState play{};
    Voice voices[4]{};
    Channel channel{};
    Instrument instrument{};
    Sample sample{};
};

}  // namespace modplayer
