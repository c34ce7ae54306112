/*
 * Runs the modplay executable through the shell with its standard output and error sent to
 * temporary files, then checks the exit status, the text it printed and the WAV and position files
 * it rendered. Modules are built in memory from the fixtures, written to disk with `xmw::WriteXm`,
 * and passed by path. Every path comes from `Temp`, which records it in a process-wide list.
 * `Modplay::TearDown` deletes everything in that list after each test, so every test fixture here
 * must derive from `Modplay`.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "playback_fixtures.h"

namespace {

// `status` is the program's exit code, or -1 when it did not exit normally, such as when a signal
// ended it.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// This list is shared by all tests in the process and emptied by `TearDown`. A path the test never
// created is simply not removed.
std::vector<std::string> tempFiles;

// Tests may run in parallel processes: every file carries the process id.
std::string Temp(const std::string& name) {
    // Calling this twice with the same name gives the same path and lists it twice; the second
    // removal then fails harmlessly.
    tempFiles.push_back(::testing::TempDir() + "modplay_test_" + std::to_string(getpid()) + "_" + name);
    return tempFiles.back();
}

class Modplay : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& path : tempFiles) std::remove(path.c_str());
        tempFiles.clear();
    }
};

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Single quotes keep the shell from splitting on spaces or expanding non-ASCII file names such as
// the UTF-8 one used below.
std::string Quote(const std::string& argument) { return "'" + argument + "'"; }

// `std::system` returns a wait status, not the exit code, so it is decoded here. The output files
// are read only after the child has ended, and a file that was never written reads as empty.
RunResult RunModplay(const std::vector<std::string>& arguments) {
    std::string command = Quote(MODPLAY_EXECUTABLE);
    for (const std::string& argument : arguments) command += " " + Quote(argument);
    const std::string out = Temp("stdout");
    const std::string err = Temp("stderr");
    command += " >" + Quote(out) + " 2>" + Quote(err);
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

// Little-endian: the loop starts at the highest byte, so bytes 80 BB 00 00 give 0x0000BB80, which
// is 48000. The caller must ensure `at + 3` is inside `bytes`.
uint32_t Le32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Eight rows of two ticks at 125 BPM: 7680 frames in one pass.
std::string ShortModuleFile() {
    xmw::PatternDef pattern = fixtures::Pattern(8);
    pattern.at(0, 0, 1) = {fixtures::kNoteC4, 1, 0, 0, 0};
    pattern.at(4, 0, 1) = {0, 0, 0, xm::Effect::speedOrTempo, 1};  // speed 1 from row 4: 4 x 2 + 4 x 1 ticks
    const std::string path = Temp("short.xm");
    WriteFile(path, xmw::WriteXm(fixtures::Module(1, {pattern}, 2)));
    return path;
}

// The frames of a rendered 48000 Hz 16-bit stereo WAV file.
uint32_t WavFrames(const std::string& path) {
    const std::string wav = ReadFile(path);
    EXPECT_GE(wav.size(), 44u);
    if (wav.size() < 44) return 0;
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(wav, 24), 48000u);
    EXPECT_EQ(Le32(wav, 28), 192000u);
    EXPECT_EQ(Le32(wav, 32), (16u << 16) | 4u);  // block alignment 4, 16 bits
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
    return static_cast<uint32_t>((wav.size() - 44) / 4);
}

// Orders {0,1,0} give 8 + 4 + 8 = 20 rows. A tick at 150 BPM is 800 frames, so 20 × 4 × 800 =
// 64000 frames, or 1.333 s. The BEL byte in the instrument name is expected as "?".
TEST_F(Modplay, InfoDescribesTheModule) {
    xmw::ModuleDef module = fixtures::Module(3, {fixtures::Pattern(8), fixtures::Pattern(4)}, 4, 150);
    module.title = "info fixture";
    module.orders = {0, 1, 0};
    module.restartPosition = 1;
    module.flags = 0;
    module.instruments[0].name = "square\x07";
    module.instruments[0].samples[0].name = "wave";
    const std::string path = Temp("info.xm");
    WriteFile(path, xmw::WriteXm(module));
    const RunResult run = RunModplay({"--info", path});
    EXPECT_EQ(run.status, 0) << run.err;
    // 20 rows of 4 ticks of 800 frames, then the restart returns to order 1.
    EXPECT_EQ(run.out, "file: " + path + "\nsize: " + std::to_string(ReadFile(path).size()) +
                           " bytes\ntitle: info fixture\ntracker: " + module.tracker +
                           "\nchannels: 3\npatterns: 2\ninstruments: 1\nsamples: 1\nlength: 3\nrestart: 1\n"
                           "speed: 4\nbpm: 150\nfrequencies: amiga\nduration: 1.333\nloops forever: no\n"
                           "instrument 1: square?\n  sample 1: wave\n");
}

// A damaged module loads mended, and the information names each repair.
TEST_F(Modplay, InfoNamesTheRepairsOfADamagedModule) {
    // A pattern of 257 rows is expected to be reported as clamped to 256. The cell written past
    // the limit also shows as one skipped byte.
    const std::string path = Temp("damaged.xm");
    xmw::ModuleDef tooManyRows = fixtures::Module(1, {fixtures::Pattern(257)});
    tooManyRows.patterns[0].at(0, 0, 1).note = 49;
    WriteFile(path, xmw::WriteXm(tooManyRows));
    const RunResult run = RunModplay({"--info", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("patterns: 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nrepaired: pattern 0: 257 rows, played as 256\n"
                           "repaired: pattern 0: 1 byte after its cells, skipped\ninstrument 1:"),
              std::string::npos)
        << run.out;
}

// Trackers wrote names in code page 437 or, lately, in UTF-8: both show as
// the tracker showed them, and no control byte reaches the terminal. Slots
// that hold nothing are counted, not listed.
TEST_F(Modplay, InfoDecodesNamesAndCountsEmptyInstrumentSlots) {
    // Byte 0x9A is Ü in code page 437 and must come out as UTF-8 C3 9C. The UTF-8 instrument name
    // must pass through unchanged, and the ESC byte in the sample name must become "?". Of the
    // five slots, 2, 3 and 5 hold nothing, giving the count of 3.
    xmw::ModuleDef module = fixtures::Module(2, {fixtures::Pattern(8)});
    module.title =
        "\x9A"
        "ber alles";  // CP437
    module.instruments.resize(5);
    module.instruments[0].name =
        "\xC3\x9C"
        "ber";  // UTF-8
    module.instruments[0].samples[0].name = "s\x1b[31m";
    module.instruments[3].name = "bass";
    const std::string path = Temp("n\xC3\xB6tes.xm");
    WriteFile(path, xmw::WriteXm(module));
    const RunResult run = RunModplay({"--info", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("file: " + path + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("title: \xC3\x9C"
                           "ber alles\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("instruments: 5\n"), std::string::npos) << run.out;
    const std::size_t names = run.out.find("instrument 1:");
    ASSERT_NE(names, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(names),
              "instrument 1: \xC3\x9C"
              "ber\n  sample 1: s?[31m\ninstrument 4: bass\nempty instrument slots: 3\n");
}

// Each line is a block index, an order, and the row playing when that block ends. For example,
// block 3 ends at frame 4096, inside row 2 (which starts at 3840). Block 7 ends at 8192, inside
// row 4 (7680–8640). Block 11 ends early, at 11520, with the song.
TEST_F(Modplay, RenderWithoutLengthWritesOnePassAndItsPositions) {
    const std::string wav = Temp("pass.wav");
    const std::string positions = Temp("pass.pos");
    const RunResult run = RunModplay({"--render", wav, "--positions", positions, ShortModuleFile()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(WavFrames(wav), 12u * 960);
    // Blocks end every 1024 frames; rows 0-3 start every 1920 frames, rows
    // 4-7 every 960 from frame 7680 on; the last block ends with the song.
    EXPECT_EQ(ReadFile(positions),
              "0 0 0\n1 0 1\n2 0 1\n3 0 2\n4 0 2\n5 0 3\n6 0 3\n7 0 4\n8 0 5\n9 0 6\n10 0 7\n11 0 7\n");
}

// `options` are inserted between the render target and the module path. `frames` is the exact
// frame count expected in the WAV file.
struct LengthCase {
    std::vector<std::string> options;
    uint32_t frames;
};

class ModplayLength : public Modplay, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(ModplayLength, SecondsAreExactAndNoLoopStopsAtOnePass) {
    const std::string wav = Temp("length.wav");
    std::vector<std::string> arguments{"--render", wav};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    arguments.push_back(ShortModuleFile());
    const RunResult run = RunModplay(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(WavFrames(wav), GetParam().frames);
}

// Here 1.5 s × 48000 = 72000 and 0.1 s gives 4800. With `--no-loop`, 2 s stops at the single pass
// of 11520 frames, whatever the option order. Zero seconds gives an empty data chunk.
INSTANTIATE_TEST_SUITE_P(Cases, ModplayLength,
                         ::testing::Values(LengthCase{{"--seconds", "1.5"}, 72000}, LengthCase{{"--seconds", "0"}, 0},
                                           LengthCase{{"--seconds", "0.1", "--no-loop"}, 4800},
                                           LengthCase{{"--no-loop", "--seconds", "2"}, 12 * 960},
                                           LengthCase{{"--no-loop"}, 12 * 960}));

class ModplayBadUsage : public Modplay, public ::testing::WithParamInterface<std::vector<std::string>> {};

// Usage errors must exit with 2, print the usage on standard error only, and leave standard output
// empty.
TEST_P(ModplayBadUsage, ExitsWithTwoAndTellsHowToUseIt) {
    const RunResult run = RunModplay(GetParam());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage"), std::string::npos);
    EXPECT_EQ(run.out, "");
}

// The cases cover no file, option values that are missing or invalid (non-numeric, negative, or a
// trailing `--seconds`), unknown options, and options that conflict with `--info`. The modules
// named need not exist, since 2 is expected rather than the 1 of a failing module.
INSTANTIATE_TEST_SUITE_P(Cases, ModplayBadUsage,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--no-loop"},
                                           std::vector<std::string>{"--repeat", "x", "a.xm"},
                                           std::vector<std::string>{"--force", "a.xm"},
                                           std::vector<std::string>{"--positions", "p.txt", "a.xm"},
                                           std::vector<std::string>{"--info"}, std::vector<std::string>{"--render"},
                                           std::vector<std::string>{"--render", "out.wav"},
                                           std::vector<std::string>{"--info", "--shuffle", "a.xm", "b.xm"},
                                           std::vector<std::string>{"--info", "--render", "out.wav", "a.xm"},
                                           std::vector<std::string>{"--info", "--no-loop", "a.xm"},
                                           std::vector<std::string>{"--bogus", "a.xm"},
                                           std::vector<std::string>{"--render", "o.wav", "--seconds", "abc", "a.xm"},
                                           std::vector<std::string>{"--render", "o.wav", "--seconds", "-1", "a.xm"},
                                           std::vector<std::string>{"--render", "o.wav", "a.xm", "--seconds"}));

// Unlike usage errors, `--help` writes to standard output and exits with 0; the key names are
// checked one by one.
TEST_F(Modplay, HelpGoesToStandardOutput) {
    const RunResult run = RunModplay({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("usage: modplay [OPTIONS] FILE|FOLDER..."), std::string::npos);
    EXPECT_NE(run.out.find("modplay --info FILE|FOLDER..."), std::string::npos);
    EXPECT_NE(run.out.find("--render OUT"), std::string::npos);
    for (const char* key : {"space", "+ and -", "left/right", "q or Escape"})
        EXPECT_NE(run.out.find(key), std::string::npos) << key;
}

// The missing file is removed first so that it surely does not exist, and 400 bytes of 'x' stand
// for a non-module. In every case the module path is the last argument, so the error must read
// "path: reason" with exit status 1.
TEST_F(Modplay, ModulesThatFailAreNamedWithTheReason) {
    const std::string missing = Temp("no_such_module.xm");
    std::remove(missing.c_str());
    const std::string text = Temp("not_a_module.xm");
    WriteFile(text, std::vector<uint8_t>(400, 'x'));
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    const std::string wav = Temp("fail.wav");
    for (const Case& c : {Case{{"--info", missing}, "cannot open"}, Case{{"--render", wav, missing}, "cannot open"},
                          Case{{"--info", text}, "not an XM module"},
                          Case{{"--render", wav, "--seconds", "1", text}, "not an XM module"},
                          Case{{missing}, "cannot open"}, Case{{"--no-loop", text}, "not an XM module"}}) {
        const RunResult run = RunModplay(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.arguments.back() + ": " + c.reason), std::string::npos) << run.err;
    }
}

}  // namespace
