// Rendering to files, folders, pipes and standard output.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "modplay_harness.h"

namespace {

using namespace modplay_test;

// Eight rows of two ticks at 125 BPM, rows 4-7 at speed 1: 11520 frames.
xmw::ModuleDef ShortSong() {
    xmw::PatternDef pattern = fixtures::Pattern(8);
    pattern.at(0, 0, 1) = {fixtures::kNoteC4, 1, 0, 0, 0};
    pattern.at(4, 0, 1) = {0, 0, 0, 0x0F, 1};
    return fixtures::Module(1, {pattern}, 2);
}
// A tick at 125 BPM lasts 2.5 / 125 = 20 ms, which is 960 frames at 48 000 Hz. Rows 0-3 take 4 × 2
// ticks and rows 4-7 take 4 × 1, so 12 ticks × 960 = 11 520 frames.
constexpr uint32_t kShortSongFrames = 12 * 960;

// Row 0 loops three times, then row 2 sends the song back to row 0, whose
// loop counter has just run out: from then on the two loops take turns
// for ever.
xmw::ModuleDef EndlessSong() {
    xmw::PatternDef pattern = fixtures::Pattern(4);
    pattern.at(0, 0, 1) = {fixtures::kNoteC4, 1, 0, 0x0E, 0x63};
    pattern.at(2, 0, 1) = {0, 0, 0, 0x0E, 0x61};
    return fixtures::Module(1, {pattern}, 6);
}

// Drops a 44-byte WAV header. Anything that short or shorter gives empty PCM, so a missing render
// still fails the comparisons instead of crashing.
std::string PcmOf(const std::string& wav) { return wav.size() > 44 ? wav.substr(44) : std::string(); }

class ModplayRender : public ModplayFolder {};

// On a pipe the header cannot be patched at the end: it is written first
// with the length the render will have, and readers find every frame.
TEST_F(ModplayRender, StandardOutputAndPipesGetAWavThatReadersAccept) {
    const std::string module = WriteModule("short.xm", ShortSong());
    const std::string file = Path("file.wav");
    struct Case {
        std::vector<std::string> options;
        uint32_t frames;
    };
    // The first case is the whole song. Half a second is 0.5 × 48 000 = 24 000 frames. With
    // --no-loop, the song ends at 11 520 frames, long before 9 s.
    for (const Case& c : {Case{{}, kShortSongFrames}, Case{{"--seconds", "0.5"}, 24000},
                          Case{{"--seconds", "9", "--no-loop"}, kShortSongFrames}}) {
        std::string options;
        for (const std::string& option : c.options) options += " " + option;
        SCOPED_TRACE(options);
        // The render refuses to replace an existing file without --force, so the previous case's
        // file is removed first.
        std::filesystem::remove(file);
        std::vector<std::string> arguments{"--render", file};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(module);
        ASSERT_EQ(RunModplay(arguments, Path("run")).status, 0);
        // "-" as the output sends the render to standard output.
        const std::string render = "\"$MODPLAY\" --render -" + options + " " + Quote(module);
        // Piping through cat makes standard output a pipe rather than a file, so the header cannot
        // be patched after the fact.
        const RunResult piped = RunShell(render + " | cat", Path("run"));
        ASSERT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(PcmOf(piped.out), PcmOf(ReadFile(file)));
        // Python's wave module reports the frame count from the header and also counts the frames
        // it can actually read. The frame count is the byte count divided by 4, because each frame
        // is two 16-bit channels.
        const RunResult python = RunShell(
            render +
                " | python3 -c 'import sys, wave; w = wave.open(sys.stdin.buffer); "
                "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), "
                "len(w.readframes(10**9)) // 4)'",
            Path("run"));
        EXPECT_EQ(python.out, "2 2 48000 " + std::to_string(c.frames) + " " + std::to_string(c.frames) + "\n")
            << python.err;
        // sox must accept the piped WAV and convert it to raw 16-bit samples that are identical to
        // the file render's PCM.
        const RunResult sox = RunShell(render + " | sox -t wav - -t s16 -", Path("run"));
        EXPECT_EQ(sox.status, 0) << sox.err;
        EXPECT_EQ(sox.out, PcmOf(ReadFile(file)));
    }
}

// --raw writes the same PCM as the WAV without its header, both to a file and to standard output
// via "-". The option order does not matter.
TEST_F(ModplayRender, RawGoesWithoutHeaderToAFileOrStandardOutput) {
    const std::string module = WriteModule("short.xm", ShortSong());
    ASSERT_EQ(RunModplay({"--render", Path("song.wav"), module}, Path("run")).status, 0);
    ASSERT_EQ(RunModplay({"--raw", "--render", Path("song.pcm"), module}, Path("run")).status, 0);
    const RunResult piped = RunModplay({"--render", "-", "--raw", module}, Path("run"));
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(ReadFile(Path("song.pcm")), PcmOf(ReadFile(Path("song.wav"))));
    EXPECT_EQ(piped.out, PcmOf(ReadFile(Path("song.wav"))));
}

struct Decoded {
    SF_INFO info{};
    std::vector<int16_t> samples;
};

// If the file does not open, the result has a zeroed info and no samples, so any later expectation
// fails instead of crashing.
Decoded Decode(const std::string& path) {
    Decoded decoded;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &decoded.info);
    if (file == nullptr) return decoded;
    // Makes room for frames × channels interleaved samples.
    decoded.samples.resize(static_cast<std::size_t>(decoded.info.frames * decoded.info.channels));
    // Shrinks to the frames actually read, counting two samples per frame as in a stereo render.
    decoded.samples.resize(static_cast<std::size_t>(sf_readf_short(file, decoded.samples.data(), decoded.info.frames)) *
                           2);
    sf_close(file);
    return decoded;
}

// FLAC holds the very samples of the WAV; Ogg Vorbis is lossy, so only its
// length and that it is not silent are checked.
TEST_F(ModplayRender, TheOutputNameChoosesWavFlacOrOgg) {
    const std::string module = WriteModule("short.xm", ShortSong());
    for (const char* name : {"song.wav", "song.flac", "song.FLAC", "song.ogg"})
        ASSERT_EQ(RunModplay({"--render", Path(name), module}, Path("run")).status, 0) << name;
    const Decoded wav = Decode(Path("song.wav"));
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(wav.info.frames, kShortSongFrames);
    for (const char* name : {"song.flac", "song.FLAC"}) {
        const Decoded flac = Decode(Path(name));
        EXPECT_EQ(flac.info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << name;
        EXPECT_EQ(flac.info.samplerate, 48000);
        // FLAC is lossless, so its samples must match the WAV's exactly. The upper-case ".FLAC" is
        // recognised as well.
        EXPECT_EQ(flac.samples, wav.samples) << name;
    }
    const Decoded ogg = Decode(Path("song.ogg"));
    EXPECT_EQ(ogg.info.format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    EXPECT_EQ(ogg.info.frames, kShortSongFrames);
    // Passes as long as at least one Ogg sample is non-zero.
    EXPECT_NE(std::count(ogg.samples.begin(), ogg.samples.end(), 0), static_cast<long>(ogg.samples.size()));

    // An extension that maps to no format is a usage error, exit status 2.
    const RunResult unknown = RunModplay({"--render", Path("song.mp3"), module}, Path("run"));
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("cannot tell the format"), std::string::npos) << unknown.err;
}

// Folders are searched below their top level, so songs/more/a.XM becomes out/a.wav. Output names
// keep only the module's base name, and the .txt file is skipped.
TEST_F(ModplayRender, AFolderGetsAFileNamedAfterEachModule) {
    std::filesystem::create_directories(Path("songs/more"));
    std::filesystem::create_directories(Path("out"));
    WriteModule("songs/b.xm", ShortSong());
    WriteModule("songs/more/a.XM", ShortSong());
    WriteFile(Path("songs/notes.txt"), "not a module");
    const std::string single = WriteModule("single.xm", ShortSong());
    ASSERT_EQ(RunModplay({"--render", Path("out"), Path("songs"), single}, Path("run")).status, 0);
    for (const char* name : {"out/b.wav", "out/a.wav", "out/single.wav"})
        EXPECT_EQ(Decode(Path(name)).info.frames, kShortSongFrames) << name;
    EXPECT_FALSE(std::filesystem::exists(Path("out/notes.wav")));
    // With --raw the extension becomes .raw and the size is 11 520 frames × 4 bytes.
    ASSERT_EQ(RunModplay({"--raw", "--render", Path("out"), single}, Path("run")).status, 0);
    EXPECT_EQ(ReadFile(Path("out/single.raw")).size(), kShortSongFrames * 4u);

    // A folder input can yield several modules, and these cannot all go into one file name.
    const RunResult many = RunModplay({"--render", Path("one.wav"), Path("songs")}, Path("run"));
    EXPECT_EQ(many.status, 2);
    EXPECT_NE(many.err.find("several modules need a folder"), std::string::npos) << many.err;
}

// Rendering over the module itself would lose it; an existing file is
// replaced only when asked.
TEST_F(ModplayRender, RefusesToWriteOverTheModuleOrAnExistingFile) {
    const std::string module = WriteModule("song.xm", ShortSong());
    const std::string moduleBytes = ReadFile(module);
    WriteFile(Path("old.wav"), "keep me");
    struct Case {
        std::vector<std::string> arguments;
        std::string refused;
        const char* reason;
    };
    // The third case names the same module once as "./song.xm" and once through the scratch
    // folder's parent. The refusal therefore depends on the file itself, not on how its path is
    // spelled. The positions file is checked the same way as the audio output.
    const Case cases[] = {
        {{"--render", module, module}, module, "is the module being rendered"},
        {{"--force", "--render", module, module}, module, "is the module being rendered"},
        {{"--render", Path("./song.xm"),
          Path("../" + std::filesystem::path(Path("")).parent_path().filename().string() + "/song.xm")},
         Path("./song.xm"),
         "is the module being rendered"},
        {{"--render", Path("x.wav"), "--positions", module, module}, module, "is the module being rendered"},
        {{"--render", Path("old.wav"), module}, Path("old.wav"), "exists; --force replaces it"},
        {{"--render", Path("new.wav"), "--positions", Path("old.wav"), module},
         Path("old.wav"),
         "exists; --force replaces it"},
    };
    // Every case is refused with status 1 before anything is written. The module and old.wav keep
    // their bytes, and new.wav is never created.
    for (const Case& c : cases) {
        const RunResult run = RunModplay(c.arguments, Path("run"));
        EXPECT_EQ(run.status, 1) << c.arguments[1];
        EXPECT_NE(run.err.find(c.refused + ": " + c.reason), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(module), moduleBytes);
        EXPECT_EQ(ReadFile(Path("old.wav")), "keep me");
        EXPECT_FALSE(std::filesystem::exists(Path("new.wav")));
    }
    const RunResult forced = RunModplay({"--force", "--render", Path("old.wav"), module}, Path("run"));
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(Decode(Path("old.wav")).info.frames, kShortSongFrames);
}

// The positions file is the one that fails, and is named.
TEST_F(ModplayRender, APositionsFileThatCannotBeWrittenIsNamed) {
    const std::string module = WriteModule("song.xm", ShortSong());
    // /dev/full opens but fails on write, while the missing folder fails on open. Both must name
    // the positions file, never song.wav.
    for (const std::string& positions : {std::string("/dev/full"), Path("no/such/folder/pos.txt")}) {
        const RunResult run = RunModplay({"--render", Path("song.wav"), "--positions", positions, module}, Path("run"));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("modplay: " + positions + ": cannot"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("song.wav"), std::string::npos) << run.err;
        // The render may have written song.wav before the positions file failed. Removing it keeps
        // the next case from being refused because the file exists.
        std::filesystem::remove(Path("song.wav"));
    }
}

TEST_F(ModplayRender, ASongThatNeverEndsIsToldNotTimed) {
    const std::string module = WriteModule("endless.xm", EndlessSong());
    const RunResult info = RunModplay({"--info", module}, Path("run"));
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("duration: none, the song does not end\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("loops forever: yes"), std::string::npos) << info.out;
    // No fallback duration such as an hour's 3600 seconds may appear in the info output.
    EXPECT_EQ(info.out.find("3600"), std::string::npos) << info.out;

    // Rendered to a pipe that is closed early, so the hour is not waited for.
    const RunResult render = RunShell("\"$MODPLAY\" --render - " + Quote(module) + " | head -c 100000 | wc -c",
                                      Path("run"));
    EXPECT_NE(render.err.find(module + ": the song does not end; rendering its first hour"), std::string::npos)
        << render.err;
    // A --seconds limit bounds the render, so no warning is printed.
    const RunResult bounded = RunModplay({"--render", Path("bounded.wav"), "--seconds", "1", module}, Path("run"));
    EXPECT_EQ(bounded.status, 0);
    EXPECT_EQ(bounded.err, "");

    const std::string ending = WriteModule("ending.xm", ShortSong());
    const RunResult endingInfo = RunModplay({"--info", ending}, Path("run"));
    // 0.240 s is the 12 ticks × 20 ms worked out for ShortSong.
    EXPECT_NE(endingInfo.out.find("duration: 0.240\nloops forever: no\n"), std::string::npos) << endingInfo.out;
}

}  // namespace

namespace {

// Two modules of one name in different folders: neither render replaces
// the other, with --force too.
TEST_F(ModplayRender, ModulesOfTheSameNameGetFilesOfTheirOwn) {
    std::filesystem::create_directories(Path("a"));
    std::filesystem::create_directories(Path("b"));
    WriteModule("a/song.xm", ShortSong());
    WriteModule("b/song.xm", EndlessSong());
    for (const char* force : {"", "--force"}) {
        SCOPED_TRACE(force);
        std::filesystem::remove_all(Path("out"));
        // The options come after the inputs here. b/song.xm never ends, so --seconds 0.2 keeps
        // every render short.
        std::vector<std::string> arguments{"--render", Path("out/"), Path("a"), Path("b")};
        // The empty string in the list stands for running without --force.
        if (*force != '\0') arguments.push_back(force);
        arguments.push_back("--seconds");
        arguments.push_back("0.2");
        const RunResult run = RunModplay(arguments, Path("run"));
        EXPECT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(RunModplay({"--force", "--render", Path("a.wav"), "--seconds", "0.2", Path("a/song.xm")}, Path("run"))
                      .status,
                  0);
        ASSERT_EQ(RunModplay({"--force", "--render", Path("b.wav"), "--seconds", "0.2", Path("b/song.xm")}, Path("run"))
                      .status,
                  0);
        // The first module keeps its name and the second gets "-2". Each file must match a render
        // of its own module alone.
        EXPECT_EQ(ReadFile(Path("out/song.wav")), ReadFile(Path("a.wav")));
        EXPECT_EQ(ReadFile(Path("out/song-2.wav")), ReadFile(Path("b.wav")));
    }
}

TEST_F(ModplayRender, PositionsToADashGoToStandardOutput) {
    const std::string module = WriteModule("short.xm", ShortSong());
    const RunResult run = RunModplay({"--render", Path("song.wav"), "--positions", "-", module}, Path("run"));
    EXPECT_EQ(run.status, 0) << run.err;
    // The positions lines go to standard output. Only the first two lines are checked.
    EXPECT_EQ(run.out.substr(0, 12), "0 0 0\n1 0 1\n");
    const RunResult inCwd = RunShell(
        "cd " + Quote(Path("")) + " && \"$MODPLAY\" --render song2.wav --positions - " + Quote(module) + " >/dev/null",
        Path("run"));
    EXPECT_EQ(inCwd.status, 0) << inCwd.err;
    // The "-" must never be created as a file in the current folder.
    EXPECT_FALSE(std::filesystem::exists(Path("-")));
    // Audio and positions cannot share standard output, so this is a usage error and nothing is
    // written.
    const RunResult both = RunModplay({"--render", "-", "--positions", "-", module}, Path("run"));
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.out, "");
}

}  // namespace
