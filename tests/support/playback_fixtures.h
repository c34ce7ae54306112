// Small modules for the playback tests, written with the XM writer and loaded
// from memory into a fresh player.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "modplayer.h"
#include "output/mod_player.h"
#include "play/sequencer.h"
#include "player_fixtures.h"
#include "xm_writer.h"

namespace fixtures {

constexpr int kNoteC4 = 49;  // cell note of C-4
constexpr uint8_t kKeyOff = xm::kKeyOffNote;

// A looping square wave, loud enough to be heard in every block.
inline xmw::SampleDef SquareSample(uint8_t volume = 64, uint8_t panning = 128) {
    std::vector<int8_t> frames(64);
    for (int i = 0; i < 64; ++i) frames[i] = i < 32 ? 100 : -100;
    xmw::SampleDef sample;
    sample.data = xmw::Delta8(frames);
    sample.loopStartBytes = 0;
    sample.loopLengthBytes = 64;
    sample.type = 1;
    sample.volume = volume;
    sample.panning = panning;
    return sample;
}

inline xmw::InstrumentDef SquareInstrument(uint8_t volume = 64, uint8_t panning = 128) {
    xmw::InstrumentDef instrument;
    instrument.samples.push_back(SquareSample(volume, panning));
    return instrument;
}

// One instrument, `channels` channels, the given patterns played in order
// 0, 1, 2, ... unless `orders` says otherwise.
inline xmw::ModuleDef Module(int channels, std::vector<xmw::PatternDef> patterns, uint16_t speed = 6,
                             uint16_t bpm = 125) {
    xmw::ModuleDef module;
    module.channels = static_cast<uint16_t>(channels);
    module.speed = speed;
    module.bpm = bpm;
    module.orders.clear();
    for (std::size_t i = 0; i < patterns.size(); ++i) module.orders.push_back(static_cast<uint8_t>(i));
    module.patterns = std::move(patterns);
    module.instruments.push_back(SquareInstrument());
    return module;
}

inline xmw::PatternDef Pattern(uint16_t rows) {
    xmw::PatternDef pattern;
    pattern.rows = rows;
    return pattern;
}

// A fresh player (with `settings`, or the defaults but looping for ever, as
// the classic interface plays) holding the module. With mfNoLoop the song
// ends at the end of its order list; with mfSuspended the player starts
// paused. The test fails where the module does not load.
inline PlayerPtr Start(const xmw::ModuleDef& module, uint32_t flags = 0, const ModSettings* settings = nullptr) {
    const ModSettings looping = SettingsWith([](ModSettings& s) { s.repeatCount = -1; });
    PlayerPtr player = NewPlayer(settings != nullptr ? settings : &looping);
    const std::vector<uint8_t> bytes = xmw::WriteXm(module);
    EXPECT_EQ(ModPlayerLoad(player.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory), MOD_OK);
    player->play.noLoop = (flags & mfNoLoop) ? 1 : 0;
    player->output.paused = (flags & mfSuspended) ? 1 : 0;
    return player;
}

// Starts the classic interface's offline rendering of the module, from
// memory (ModRenderStart); the caller stops it with ModStop.
inline bool StartClassic(const xmw::ModuleDef& module, uint32_t flags = 0) {
    const std::vector<uint8_t> bytes = xmw::WriteXm(module);
    return ModRenderStart(bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory | flags) == 1;
}

struct Position {
    int32_t order;
    int32_t row;
    bool operator==(const Position&) const = default;
};

// Runs `ticks` ticks of the player's sequencer alone and lists the position
// of every row tick among them; stops early when the song ends.
inline std::vector<Position> RowTicks(ModPlayer& player, int ticks) {
    modplayer::PlayState& play = player.play;
    std::vector<Position> rows;
    for (int i = 0; i < ticks; ++i) {
        const bool rowTick = play.tick == 0;
        if (!modplayer::AdvanceTick(play)) break;
        if (rowTick) rows.push_back({play.order, play.row});
    }
    return rows;
}

inline std::vector<Position> Rows(int order, int first, int last) {
    std::vector<Position> rows;
    for (int r = first; r <= last; ++r) rows.push_back({order, r});
    return rows;
}

inline std::vector<Position> operator+(std::vector<Position> a, const std::vector<Position>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace fixtures
