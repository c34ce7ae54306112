// Helpers shared by the loader and source tests: a small well-formed module,
// a player that loads from memory or from a file, and a temporary file.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "output/mod_player.h"
#include "player_fixtures.h"
#include "song/song.h"
#include "modplayer.h"
#include "xm_writer.h"

namespace fixtures {

// Four channels, one 8-row pattern with a few notes, one instrument with one
// 8-bit sample of 16 frames.
inline xmw::ModuleDef SmallModule() {
    xmw::ModuleDef m;
    m.title = "small";
    xmw::PatternDef p;
    p.rows = 8;
    p.at(0, 0, 4) = {49, 1, 0x40, xm::Effect::setVolume, 0x20};
    p.at(3, 2, 4) = {61, 1, 0, 0, 0};
    p.at(7, 3, 4) = {xm::kKeyOffNote, 0, 0, xm::Effect::speedOrTempo, 0x03};
    m.patterns.push_back(p);
    xmw::InstrumentDef ins;
    std::vector<int8_t> frames;
    for (int i = 0; i < 16; ++i) frames.push_back(static_cast<int8_t>(i * 13 - 100));
    xmw::SampleDef sample;
    sample.data = xmw::Delta8(frames);
    ins.samples.push_back(sample);
    m.instruments.push_back(ins);
    return m;
}

// A player for the loader's tests: it loads modules and names the parts of
// itself those tests look at. A test fixture derives from it.
struct LoadingPlayer {
    PlayerPtr player = NewPlayer();
    modplayer::Song& song = player->song;
    modplayer::PlayState& play = player->play;
    modplayer::Source& source = player->loading.source;
    char (&title)[24] = player->song.title;

    bool LoadSong(const void* sourceArgument, uint32_t length, uint32_t flags) {
        return modplayer::LoadIntoPlayer(*player, sourceArgument, length, flags) == modplayer::LoadFailure::none;
    }
    bool LoadFromMemory(const std::vector<uint8_t>& bytes) {
        return LoadSong(bytes.data(), static_cast<uint32_t>(bytes.size()), mfMemory);
    }
    bool LoadFromMemory(const xmw::ModuleDef& module) { return LoadFromMemory(xmw::WriteXm(module)); }
    bool LoadFromFile(const std::vector<uint8_t>& bytes);
    void ReleaseSong() { modplayer::ReleasePlayerSong(*player); }
    modplayer::LoadFailure LastLoadFailure() const { return player->loading.lastFailure; }
};

// A file holding the given bytes for the life of the object.
class TempFile {
public:
    explicit TempFile(const std::vector<uint8_t>& bytes) {
        char pattern[] = "/tmp/modplayer-test-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0) std::abort();
        path_ = pattern;
        if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        close(fd);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

inline bool LoadingPlayer::LoadFromFile(const std::vector<uint8_t>& bytes) {
    TempFile file(bytes);
    return LoadSong(file.path(), 0, mfFile);
}

}  // namespace fixtures
