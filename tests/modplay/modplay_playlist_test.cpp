// The songs a command line names, and how often each is played.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "modplay_harness.h"
#include "playlist.h"

namespace {

using namespace modplay_test;

class ModplayPlaylist : public ModplayFolder {};

TEST_F(ModplayPlaylist, FoldersAreSearchedForXmModulesInPathOrder) {
    std::filesystem::create_directories(Path("songs/b"));
    std::filesystem::create_directories(Path("songs/a"));
    std::filesystem::create_directories(Path("empty"));
    for (const char* name : {"songs/b/two.xm", "songs/a/one.XM", "songs/zero.xm", "songs/notes.txt", "songs/a/x.mod"})
        WriteFile(Path(name), "x");
    std::vector<std::string> emptyFolders;
    const std::vector<std::string> files = modplay::ExpandInputs(
        {"first.xm", Path("songs"), Path("empty"), "missing.xm"}, &emptyFolders);
    EXPECT_EQ(files, (std::vector<std::string>{"first.xm", Path("songs/a/one.XM"), Path("songs/b/two.xm"),
                                               Path("songs/zero.xm"), "missing.xm"}));
    EXPECT_EQ(emptyFolders, std::vector<std::string>{Path("empty")});
}

TEST_F(ModplayPlaylist, ShuffleKeepsEverySong) {
    std::vector<std::string> files;
    for (int i = 0; i < 50; ++i) files.push_back(std::to_string(i));
    std::vector<std::string> shuffled = files;
    modplay::Shuffle(shuffled);
    EXPECT_NE(shuffled, files);  // one chance in 50! to fail
    std::sort(shuffled.begin(), shuffled.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(shuffled, files);
}

double SecondsToPlay(const std::vector<std::string>& arguments, const std::string& scratch, RunResult& run) {
    const auto start = std::chrono::steady_clock::now();
    std::string line = "SDL_AUDIODRIVER=dummy \"$MODPLAY\" -q";
    for (const std::string& argument : arguments) line += " " + Quote(argument);
    run = RunShell(line + " </dev/null", scratch);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The song lasts 0.96 s; three passes cannot take less than 2.88 s.
TEST_F(ModplayPlaylist, RepeatPlaysEachSongAgain) {
    const std::string song = WriteModule("short.xm", SongOfOrders(1, 8, 6, 125));
    RunResult run;
    EXPECT_GE(SecondsToPlay({"--repeat", "2", song}, Path("run"), run), 2.88);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_LT(SecondsToPlay({song}, Path("run"), run), 2.88);
    EXPECT_EQ(run.status, 0) << run.err;
}

// --seconds stops playing after that much sound, looping a song shorter
// than that; with --no-loop the song's end comes first.
TEST_F(ModplayPlaylist, SecondsStopPlayingAfterThatMuchSound) {
    const std::string song = WriteModule("long.xm", SongOfOrders(10, 16, 6, 125));  // 19.2 s
    RunResult run;
    const double played = SecondsToPlay({"--seconds", "1.5", song}, Path("run"), run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_GE(played, 1.5);
    EXPECT_LT(played, 6);
    const std::string shortSong = WriteModule("short.xm", SongOfOrders(1, 8, 6, 125));  // 0.96 s
    EXPECT_GE(SecondsToPlay({"--seconds", "2.5", shortSong}, Path("run"), run), 2.5);
    EXPECT_LT(SecondsToPlay({"--seconds", "2.5", "--no-loop", shortSong}, Path("run"), run), 2.5);
    EXPECT_EQ(run.status, 0) << run.err;
}

// A module that fails is named and skipped; the others play, and the
// status tells that something failed.
TEST_F(ModplayPlaylist, AModuleThatFailsIsSkipped) {
    const std::string song = WriteModule("short.xm", SongOfOrders(1, 8, 6, 125));
    WriteFile(Path("bad.xm"), std::string(400, 'x'));
    RunResult run;
    SecondsToPlay({Path("bad.xm"), song, Path("missing.xm"), song}, Path("run"), run);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "modplay: " + Path("bad.xm") + ": not an XM module\nmodplay: " + Path("missing.xm") + ": cannot open\n");
}

}  // namespace
