// modplay playing live: what reaches the sound card, how it ends, how it
// stops on a signal, and the status line it draws.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "playback_fixtures.h"
#include "printable_text.h"
#include "status_line.h"
#include "terminal.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ModplayLive : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& path : files_) std::remove(path.c_str());
    }

    // Tests may run in parallel processes: every file carries the process id.
    std::string Temp(const std::string& name) {
        files_.push_back(::testing::TempDir() + "modplay_live_" + std::to_string(getpid()) + "_" + name);
        return files_.back();
    }

    std::string WriteModule(const std::string& name, const xmw::ModuleDef& module) {
        const std::string path = Temp(name);
        const std::vector<uint8_t> bytes = xmw::WriteXm(module);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

private:
    std::vector<std::string> files_;
};

// modplay started with its standard input from /dev/null, its output in
// files, and `environment` added to ours.
struct Child {
    pid_t pid = -1;
    std::string out;
    std::string err;
};

Child Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& out, const std::string& err) {
    std::vector<std::string> variables(environment);
    for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{MODPLAY_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Without a controlling terminal, as a service or a pipeline
        // started from elsewhere would be.
        setsid();
        const int in = open("/dev/null", O_RDONLY);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return {pid, out, err};
}

// The exit status (128 + the signal for a child ended by one), or -1 when
// the child or outlived `bound`
// (it is then killed: a hang must fail the test, not stall it).
int WaitFor(const Child& child, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int raw = 0;
    while (waitpid(child.pid, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &raw, 0);
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The samples from the first frame that is not silent on.
std::vector<int16_t> FromFirstSound(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    std::size_t start = 0;
    while (start + 1 < samples.size() && samples[start] == 0 && samples[start + 1] == 0) start += 2;
    return {samples.begin() + static_cast<std::ptrdiff_t>(start), samples.end()};
}

constexpr std::chrono::milliseconds kHangBound = 120s;

// Plays the module live into a file through SDL's disk driver and renders
// it offline; from the first sound on, the card got the render exactly.
void ExpectLiveEqualsRender(const std::string& module, const std::string& raw, const std::string& wav,
                            const std::string& out, const std::string& err, const char* blockDelayMs) {
    const Child render = Spawn({"--force", "--render", wav, module}, {}, out, err);
    ASSERT_EQ(WaitFor(render, kHangBound), 0) << ReadFile(err);
    const Child live = Spawn(
        {"--no-loop", module},
        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw, std::string("SDL_DISKAUDIODELAY=") + blockDelayMs}, out,
        err);
    ASSERT_EQ(WaitFor(live, kHangBound), 0) << ReadFile(err);
    EXPECT_EQ(ReadFile(out), "");
    const std::string rendered = ReadFile(wav);
    ASSERT_GT(rendered.size(), 44u);
    const std::vector<int16_t> expected = FromFirstSound(rendered.substr(44));
    const std::vector<int16_t> played = FromFirstSound(ReadFile(raw));
    ASSERT_GE(played.size(), expected.size());
    ASSERT_GT(expected.size(), 0u);
    std::size_t firstDifference = 0;
    while (firstDifference < expected.size() && played[firstDifference] == expected[firstDifference]) ++firstDifference;
    EXPECT_EQ(firstDifference, expected.size())
        << "the sound card got other samples from frame " << firstDifference / 2;
}

// Rows of two ticks at 125 BPM (960 frames a tick), a note at the start.
xmw::ModuleDef SongOfRows(uint16_t rows) {
    xmw::PatternDef pattern = fixtures::Pattern(rows);
    pattern.at(0, 0, 1) = {fixtures::kNoteC4, 1, 0, 0, 0};
    return fixtures::Module(1, {pattern}, 2);
}

// Ends by jumping back to its start: one pass is its 8 rows, 15360 frames,
// less than the player renders before it starts the device.
xmw::ModuleDef ShortSongThatLoopsByJump() {
    xmw::ModuleDef module = SongOfRows(8);
    module.patterns[0].at(7, 0, 1) = {0, 0, 0, xm::Effect::positionJump, 0};
    return module;
}

TEST_F(ModplayLive, NoLoopSendsTheRenderToTheSoundCard) {
    struct Case {
        const char* name;
        xmw::ModuleDef module;
    };
    for (const Case& c : {Case{"short_jump.xm", ShortSongThatLoopsByJump()}, Case{"long.xm", SongOfRows(40)}}) {
        SCOPED_TRACE(c.name);
        ExpectLiveEqualsRender(WriteModule(c.name, c.module), Temp("live.raw"), Temp("render.wav"), Temp("out"),
                               Temp("err"), "10");
    }
}

TEST_F(ModplayLive, NoLoopSendsTheRenderOfACorpusModuleToTheSoundCard) {
    const std::string module = std::string(MODPLAYER_CORPUS_DIR) + "/vodovod/usr/share/games/vodovod/walk.xm";
    if (std::string(MODPLAYER_CORPUS_DIR).empty() || !std::ifstream(module)) GTEST_SKIP() << "no corpus";
    // 1440 blocks; 12 ms a block leaves the output thread ample time to
    // keep ahead of the card even in a sanitizer build.
    ExpectLiveEqualsRender(module, Temp("walk.raw"), Temp("walk.wav"), Temp("out"), Temp("err"), "12");
}

TEST_F(ModplayLive, WithoutTerminalPlaysOnceAndExits) {
    struct Case {
        const char* name;
        xmw::ModuleDef module;
    };
    for (const Case& c : {Case{"short_jump.xm", ShortSongThatLoopsByJump()}, Case{"long.xm", SongOfRows(40)}}) {
        SCOPED_TRACE(c.name);
        const Child child = Spawn({WriteModule(c.name, c.module)}, {"SDL_AUDIODRIVER=dummy"}, Temp("out"), Temp("err"));
        EXPECT_EQ(WaitFor(child, kHangBound), 0) << ReadFile(child.err);
        EXPECT_EQ(ReadFile(child.out), "");
    }
}

// The status tells a shell loop that the user stopped it.
TEST_F(ModplayLive, StopSignalsEndPlaybackWithTheSignalsStatus) {
    // 64 rows of six ticks, eight times over: about a minute.
    xmw::ModuleDef module = SongOfRows(64);
    module.speed = 6;
    module.orders = std::vector<uint8_t>(8, 0);
    const std::string path = WriteModule("minute.xm", module);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string raw = Temp("signal.raw");
        std::remove(raw.c_str());
        const Child child = Spawn({path}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw}, Temp("out"),
                                  Temp("err"));
        // Sound reaching the card shows that playback has begun.
        const auto deadline = std::chrono::steady_clock::now() + kHangBound;
        while (ReadFile(raw).empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
        kill(child.pid, signal);
        // Far less than the song: the signal, not the end, stopped it.
        EXPECT_EQ(WaitFor(child, 20s), 128 + signal) << ReadFile(child.err);
    }
}

// The module is not at fault: the message says what is, once for all the
// songs, and where to turn.
TEST_F(ModplayLive, WithoutAudioDeviceSaysSoOnceAndFails) {
    const std::string path = WriteModule("song.xm", SongOfRows(40));
    const Child child = Spawn({path, path}, {"SDL_AUDIODRIVER=no_such_driver"}, Temp("out"), Temp("err"));
    EXPECT_EQ(WaitFor(child, kHangBound), 1);
    const std::string err = ReadFile(child.err);
    EXPECT_EQ(err.find(path), std::string::npos) << err;
    EXPECT_EQ(err.rfind("modplay: no audio device could be opened", 0), 0u) << err;
    EXPECT_NE(err.find("SDL_AUDIODRIVER"), std::string::npos) << err;
    EXPECT_NE(err.find("--render"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(ModplayStatusLine, MetersLightThreeDecibelsACell) {
    struct Case {
        uint32_t level;
        int cells;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{32767, 16}, Case{32768, 16}, Case{16384, 14}, Case{8192, 12},
                          Case{2048, 8}, Case{130, 0}, Case{200, 1}})
        EXPECT_EQ(modplay::MeterCells(c.level), c.cells) << c.level;
}

TEST(ModplayStatusLine, TimeIsMinutesAndSeconds) {
    struct Case {
        uint32_t ms;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "0:00"}, Case{999, "0:00"}, Case{61500, "1:01"}, Case{3599999, "59:59"}, Case{6000000, "100:00"}})
        EXPECT_EQ(modplay::FormatTime(c.ms), c.text) << c.ms;
}

TEST(ModplayStatusLine, LineShowsTitlePlaceTimeVolumeAndMeters) {
    struct Case {
        modplay::PlayStatus status;
        const char* line;
    };
    const Case cases[] = {
        {{"walk", 3 << 16 | 12, 83000, 32767 << 16 | 2048, 25, false},
         "walk  003 12  1:23  vol 25  L ################ R ########........"},
        {{"", 0, 0, 0, 0, true}, "(untitled)  000 00  0:00  vol  0  [paused]  L ................ R ................"},
        {{std::string("a\tb\0c  ", 7), 1, 1000, 0, 7, false},
         "a?b?c  000 01  0:01  vol  7  L ................ R ................"},
    };
    for (const Case& c : cases) EXPECT_EQ(modplay::FormatStatus(c.status), c.line);
}

// With what the song as a whole holds: order of the song length, row of
// the pattern's rows, time of the total, speed and BPM, muted channels,
// which song of how many.
TEST(ModplayStatusLine, LineShowsTotalsTempoMutesAndSongNumber) {
    modplay::PlayStatus status{"walk", 3 << 16 | 12, 83000, 0, 25, false};
    status.songLength = 12;
    status.patternRows = 64;
    status.totalMs = 225000;
    status.speed = 6;
    status.bpm = 125;
    EXPECT_EQ(modplay::FormatStatus(status),
              "walk  003/012 12/64  1:23/3:45  spd 6 bpm 125  vol 25  L ................ R ................");
    status.mutedChannels = 0b1000000101;
    status.songNumber = 2;
    status.songCount = 5;
    status.paused = true;
    EXPECT_EQ(modplay::FormatStatus(status),
              "[2/5] walk  003/012 12/64  1:23/3:45  spd 6 bpm 125  vol 25  mute 1,3,10  [paused]  L "
              "................ R ................");
    status.endless = true;
    EXPECT_NE(modplay::FormatStatus(status).find("  1:23/endless  "), std::string::npos);
}

TEST(ModplayKeys, BytesFromTheTerminalBecomeKeys) {
    using modplay::Key;
    struct Case {
        std::string bytes;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {" ", {Key::pause}},
        {"+=-_", {Key::volumeUp, Key::volumeUp, Key::volumeDown, Key::volumeDown}},
        {"\x1b[D\x1b[C", {Key::previousOrder, Key::nextOrder}},
        {"\x1bOC", {Key::nextOrder}},
        {"\x1b[H\x1b[2~ x", {Key::pause}},  // other sequences and keys mean nothing
        {"\x1b[A\x1b[B\x1b[1;5B", {Key::nextSong, Key::previousSong, Key::previousSong}},
        {"np", {Key::nextSong, Key::previousSong}},
        {"\x1b[1;2C\x1b[1;5D\x1b\x1b[C\x1b[1;3D", {Key::seekForward, Key::seekBack, Key::seekForward, Key::seekBack}},
        {"hl?", {Key::seekBack, Key::seekForward, Key::help}},
        {"190",
         {Key::mute1, static_cast<Key>(static_cast<int>(Key::mute1) + 8),
          static_cast<Key>(static_cast<int>(Key::mute1) + 9)}},
        {"!)", {Key::solo1, static_cast<Key>(static_cast<int>(Key::solo1) + 9)}},
        {"q", {Key::quit}},
        {"Q", {Key::quit}},
        {"\x1b", {Key::quit}},
        {"+\x1b", {Key::volumeUp, Key::quit}},
        {"\x1b[", {}},  // a sequence cut off is dropped
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(modplay::DecodeKeys(c.bytes), c.keys) << c.bytes;
}

}  // namespace

namespace {

// Each narrower line gives up what matters least first: meter cells, then
// title characters, then the meters, tempo, volume, song number and title.
TEST(ModplayStatusLine, ANarrowLineKeepsPlaceTimePauseAndMutes) {
    modplay::PlayStatus status{"a title of some length", 3 << 16 | 12, 83000, 32767 << 16 | 2048, 25, true};
    status.songLength = 12;
    status.patternRows = 64;
    status.totalMs = 225000;
    status.speed = 6;
    status.bpm = 125;
    status.mutedChannels = 0b101;
    status.songNumber = 2;
    status.songCount = 5;
    const std::string full = modplay::FormatStatus(status);
    EXPECT_EQ(modplay::FormatStatus(status, full.size()), full);
    struct Case {
        std::size_t columns;
        const char* line;
    };
    const Case cases[] = {
        {full.size() - 1,
         "[2/5] a title of some length  003/012 12/64  1:23/3:45  spd 6 bpm 125  vol 25  mute 1,3  [paused]  L "
         "############### R ########......."},
        {100, "[2/5] a title of s  003/012 12/64  1:23/3:45  spd 6 bpm 125  vol 25  mute 1,3  [paused]"},
        {80, "[2/5] a title of s  003/012 12/64  1:23/3:45  vol 25  mute 1,3  [paused]"},
        {60, "a title of s  003/012 12/64  1:23/3:45  mute 1,3  [paused]"},
        {50, "a ti  003/012 12/64  1:23/3:45  mute 1,3  [paused]"},
        {40, "003/012 12/64  1:23/3:45  mute 1,3  [pau"},
    };
    for (const Case& c : cases) {
        const std::string line = modplay::FormatStatus(status, c.columns);
        EXPECT_EQ(line, c.line) << c.columns;
        EXPECT_LE(line.size(), c.columns);
    }
}

TEST(ModplayStatusLine, TheFileNameStandsBesideTheTitleOrForIt) {
    modplay::PlayStatus status{"", 0, 0, 0, 25, false};
    status.fileName = "song.xm";
    EXPECT_EQ(modplay::FormatStatus(status).substr(0, 17), "song.xm  000 00  ");
    status.title = "Title";
    EXPECT_EQ(modplay::FormatStatus(status).substr(0, 25), "Title (song.xm)  000 00  ");
}

TEST(ModplayText, TrackerNamesAreCodePage437OrUtf8) {
    struct Case {
        std::string stored;
        std::string shown;
    };
    const Case cases[] = {
        {"\x9A"
         "ber",
         "\xC3\x9C"
         "ber"},  // CP437 Ü
        {"\xC3\x9C"
         "ber",
         "\xC3\x9C"
         "ber"},                                                                   // UTF-8 Ü
        {"\xB0\xB1\xB2\xDB", "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88"},  // shades and a block
        {"a\x1b[2Jb", "a?[2Jb"},                                                   // no escape reaches the terminal
        {"\xC2\x9B"
         "2J",
         "?2J"},  // nor a C1 control in UTF-8
        {"tab\there  ", "tab?here"},
        {"\xE9t\xE9", "\xCE\x98t\xCE\x98"},  // not UTF-8: CP437 (0xE9 is Theta)
    };
    for (const Case& c : cases) EXPECT_EQ(modplay::TrackerText(c.stored), c.shown) << c.stored;
}

TEST(ModplayText, FileNamesPrintAsUtf8WithBadBytesMarked) {
    EXPECT_EQ(modplay::PrintableText("s\xC3\xB6ng.xm"), "s\xC3\xB6ng.xm");
    EXPECT_EQ(modplay::PrintableText("s\xF6ng.xm"), "s?ng.xm");
    EXPECT_EQ(modplay::PrintableText("a\nb\x7f"), "a?b?");
    EXPECT_EQ(modplay::TextWidth("s\xC3\xB6ng"), 4u);
    EXPECT_EQ(modplay::CutToWidth("s\xC3\xB6ng", 2), "s\xC3\xB6");
}

TEST(ModplayKeys, ASequenceCutShortWaitsForItsRest) {
    struct Case {
        std::string bytes;
        bool inside;
    };
    for (const Case& c :
         {Case{"\x1b", true}, Case{"\x1b[", true}, Case{"\x1bO", true}, Case{"\x1b[1;2", true}, Case{"+\x1b", true},
          Case{"\x1b\x1b", true}, Case{"\x1b[C", false}, Case{"q", false}, Case{"", false}, Case{"\x1bx", false}})
        EXPECT_EQ(modplay::EndsInsideSequence(c.bytes), c.inside) << c.bytes;
}

}  // namespace
