// The options that shape a render (rate, gain, stereo, interpolation,
// mono, where it begins, its format) and where a render goes.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "modplay_harness.h"

namespace {

using namespace modplay_test;

// Ten orders of 16 rows at speed 6, 125 BPM: 1.92 s an order, 19.2 s in
// all, a note at the start of each; the instrument sits hard left.
xmw::ModuleDef LeftSong() {
    xmw::ModuleDef module = SongOfOrders(10, 16, 6, 125);
    module.instruments[0] = fixtures::SquareInstrument(48, 0);
    // Adds a second note, five semitones higher, at row 8 of the first pattern.
    module.patterns[0].at(8, 0, 1) = {fixtures::kNoteC4 + 5, 1, 0, 0, 0};
    return module;
}
// One order is 16 rows × 6 ticks × 960 frames = 92 160 frames, or 1.92 s. Ten orders make 921 600
// frames.
constexpr uint32_t kOrderFrames = 16 * 6 * 960;
constexpr uint32_t kLeftSongFrames = 10 * kOrderFrames;

struct Sound {
    SF_INFO info{};
    std::vector<int16_t> samples;  // interleaved
};

// Keeps frames × channels samples, so a mono render decodes correctly. If fewer frames are read
// than the header reports, the rest stay zero.
Sound Decode(const std::string& path) {
    Sound sound;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (file == nullptr) return sound;
    sound.samples.resize(static_cast<std::size_t>(sound.info.frames * sound.info.channels));
    sf_readf_short(file, sound.samples.data(), sound.info.frames);
    sf_close(file);
    return sound;
}

class ModplaySoundOptions : public ModplayFolder {
protected:
    // The module is written again before each test, into that test's own scratch folder.
    void SetUp() override {
        ModplayFolder::SetUp();
        module_ = WriteModule("left.xm", LeftSong());
    }

    // Renders the song with `options` into NAME.wav and reads it back.
    Sound Render(const std::string& name, std::vector<std::string> options) {
        // Puts "--render NAME.wav" first and the module last, with the test's options in between.
        // A failed run only adds a failure, and Decode then returns empty sound.
        options.insert(options.begin(), {"--render", Path(name + ".wav")});
        options.push_back(module_);
        const RunResult run = RunModplay(options, Path("run"));
        EXPECT_EQ(run.status, 0) << run.err;
        return Decode(Path(name + ".wav"));
    }

    std::string module_;
};

TEST_F(ModplaySoundOptions, SampleRateChangesTheRateNotTheLength) {
    for (int rate : {44100, 8000, 192000}) {
        SCOPED_TRACE(rate);
        const Sound sound = Render("rate" + std::to_string(rate), {"--samplerate", std::to_string(rate)});
        EXPECT_EQ(sound.info.samplerate, rate);
        // The length in seconds stays the same. At 44 100 Hz the song is 921 600 × 44 100 / 48 000
        // = 846 720 frames. The product 921 600 × 192 000 does not fit in 32 bits, so int64_t is
        // used.
        EXPECT_EQ(sound.info.frames, int64_t{kLeftSongFrames} * rate / 48000);
    }
    const RunResult low = RunModplay({"--samplerate", "7999", module_}, Path("run"));
    EXPECT_EQ(low.status, 2);
    EXPECT_NE(low.err.find("--samplerate takes a rate from 8000 to 192000 Hz, not '7999'"), std::string::npos);
}

// Compares each left/right pair. An odd trailing sample is ignored, and empty sound counts as
// equal.
bool SidesEqual(const Sound& sound) {
    for (std::size_t i = 0; i + 1 < sound.samples.size(); i += 2)
        if (sound.samples[i] != sound.samples[i + 1]) return false;
    return true;
}

// The song is hard left: both sides differ until the separation is 0, and
// --mono is that one side alone.
TEST_F(ModplaySoundOptions, StereoZeroGivesEqualChannelsAndMonoOneOfThem) {
    const Sound full = Render("full", {});
    EXPECT_FALSE(SidesEqual(full));
    EXPECT_FALSE(SidesEqual(Render("half", {"--stereo", "50"})));
    const Sound none = Render("none", {"--stereo", "0"});
    EXPECT_EQ(none.info.frames, kLeftSongFrames);
    EXPECT_TRUE(SidesEqual(none));
    const Sound mono = Render("mono", {"--mono"});
    EXPECT_EQ(mono.info.channels, 1);
    ASSERT_EQ(mono.info.frames, kLeftSongFrames);
    std::vector<int16_t> left;
    // --mono must give exactly the left channel of the separation-0 render, sample for sample.
    for (std::size_t i = 0; i < none.samples.size(); i += 2) left.push_back(none.samples[i]);
    EXPECT_EQ(mono.samples, left);
    EXPECT_EQ(RunModplay({"--stereo", "101", module_}, Path("run")).status, 2);
}

int Peak(const Sound& sound) {
    int peak = 0;
    // Widening to int lets abs(-32768) become 32768 without overflow.
    for (int16_t sample : sound.samples) peak = std::max(peak, std::abs(int{sample}));
    return peak;
}

TEST_F(ModplaySoundOptions, GainAmplifiesInDecibels) {
    const int unity = Peak(Render("unity", {}));
    // A peak above 1000 keeps the 1 % tolerance meaningful.
    ASSERT_GT(unity, 1000);
    // +6 dB is 10^(6/20) ≈ 1.995 times the peak, and -12 dB is 10^(-12/20) ≈ 0.251 times.
    EXPECT_NEAR(Peak(Render("louder", {"--gain", "6"})), unity * 1.995, unity * 0.01);
    EXPECT_NEAR(Peak(Render("quieter", {"--gain=-12"})), unity * 0.251, unity * 0.01);
    for (const char* wrong : {"13", "-24.5", "loud"})
        EXPECT_EQ(RunModplay({"--gain", wrong, module_}, Path("run")).status, 2) << wrong;
}

TEST_F(ModplaySoundOptions, InterpolationChangesTheSound) {
    const Sound linear = Render("linear", {});
    // With no --interpolation the render matches an explicit "linear".
    EXPECT_EQ(Render("linear2", {"--interpolation", "linear"}).samples, linear.samples);
    const Sound nearest = Render("nearest", {"--interpolation", "nearest"});
    const Sound cubic = Render("cubic", {"--interpolation=cubic"});
    EXPECT_EQ(nearest.samples.size(), linear.samples.size());
    EXPECT_NE(nearest.samples, linear.samples);
    EXPECT_NE(cubic.samples, linear.samples);
    const RunResult wrong = RunModplay({"--interpolation", "sinc", module_}, Path("run"));
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("--interpolation takes nearest, linear or cubic, not 'sinc'"), std::string::npos);
}

// A render from 10 s on is the rest of the whole render, byte for byte,
// to a file and through a pipe, with the time as seconds or m:ss.
TEST_F(ModplaySoundOptions, SeekIsTheRestOfTheFullRender) {
    const Sound full = Render("full", {});
    // 10 s at 48 000 Hz is 480 000 frames, which is 960 000 interleaved samples to skip.
    const std::vector<int16_t> rest(full.samples.begin() + 2 * 480000, full.samples.end());
    EXPECT_EQ(Render("seek", {"--seek", "10"}).samples, rest);
    EXPECT_EQ(Render("seek_mss", {"--seek", "0:10.000"}).samples, rest);
    const RunResult piped = RunShell("\"$MODPLAY\" --render - --seek 0:10 " + Quote(module_) + " | cat", Path("run"));
    ASSERT_EQ(piped.status, 0) << piped.err;
    // The piped output must be a 44-byte header followed by the same samples' bytes.
    ASSERT_EQ(piped.out.size(), 44 + rest.size() * 2);
    EXPECT_EQ(piped.out.compare(44, std::string::npos, reinterpret_cast<const char*>(rest.data()), rest.size() * 2), 0);
    const Sound bounded = Render("seek_seconds", {"--seek", "10", "--seconds", "1"});
    // --seconds 1 after --seek 10 keeps 48 000 frames from 10 s on.
    EXPECT_EQ(bounded.samples, std::vector<int16_t>(rest.begin(), rest.begin() + 2 * 48000));
    for (const char* wrong : {"-1", "1:5", "1:60", "x"})
        EXPECT_EQ(RunModplay({"--seek", wrong, module_}, Path("run")).status, 2) << wrong;
}

// --start begins at an order and plays on to the song's end: the render
// holds the orders from there, its positions say so, and a pipe's header
// has that length.
TEST_F(ModplaySoundOptions, StartBeginsAtAnOrder) {
    const Sound started = Render("start", {"--start", "7", "--positions", Path("pos.txt")});
    // Starting at order 7 leaves orders 7, 8 and 9: 3 × 92 160 frames.
    EXPECT_EQ(started.info.frames, 3 * kOrderFrames);
    const std::string positions = ReadFile(Path("pos.txt"));
    EXPECT_EQ(positions.substr(0, 6), "0 7 0\n");
    // The positions begin with "0 7 0", and no line may end in " 0 0".
    EXPECT_EQ(positions.find(" 0 0\n"), std::string::npos) << positions;
    const RunResult piped = RunShell("\"$MODPLAY\" --render - --start 7 " + Quote(module_) + " | cat", Path("run"));
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out.size(), 44 + 3 * kOrderFrames * 4u);
    // Order 10 does not exist in a ten-order song. This is a runtime failure with status 1,
    // whereas --start combined with --seek is a usage error with status 2.
    const RunResult past = RunModplay({"--render", Path("past.wav"), "--start", "10", module_}, Path("run"));
    EXPECT_EQ(past.status, 1);
    EXPECT_NE(past.err.find("--start 10 is past the song's last order position, 9"), std::string::npos) << past.err;
    EXPECT_EQ(RunModplay({"--start", "1", "--seek", "1", module_}, Path("run")).status, 2);
}

TEST_F(ModplaySoundOptions, FormatNamesTheFormatOfNamesWithoutExtensionAndOfFolders) {
    ASSERT_EQ(RunModplay({"--render", Path("song"), "--format", "flac", module_}, Path("run")).status, 0);
    EXPECT_EQ(Decode(Path("song")).info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    ASSERT_EQ(RunModplay({"--render", Path("plain"), module_}, Path("run")).status, 0);
    EXPECT_EQ(Decode(Path("plain")).info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::filesystem::create_directories(Path("out"));
    // A folder output is named after the module, left.xm, with the extension that --format gives.
    ASSERT_EQ(RunModplay({"--render", Path("out"), "--format=ogg", module_}, Path("run")).status, 0);
    EXPECT_EQ(Decode(Path("out/left.ogg")).info.format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    ASSERT_EQ(RunModplay({"--render", Path("out"), "--format", "raw", module_}, Path("run")).status, 0);
    EXPECT_EQ(ReadFile(Path("out/left.raw")).size(), kLeftSongFrames * 4u);
    const RunResult raw = RunModplay({"--render", "-", "--format", "raw", module_}, Path("run"));
    // Raw to standard output has no header, so the size is exactly 921 600 frames × 4 bytes.
    EXPECT_EQ(raw.out.size(), kLeftSongFrames * 4u);

    // An extension that names a different format, an unknown format, and --format combined with
    // --raw are each refused with status 2.
    const RunResult disagree = RunModplay({"--render", Path("x.wav"), "--format", "flac", module_}, Path("run"));
    EXPECT_EQ(disagree.status, 2);
    EXPECT_NE(disagree.err.find("has the extension of another format than --format flac"), std::string::npos);
    EXPECT_EQ(RunModplay({"--render", Path("y"), "--format", "mp3", module_}, Path("run")).status, 2);
    EXPECT_EQ(RunModplay({"--render", Path("y"), "--format", "flac", "--raw", module_}, Path("run")).status, 2);
}

// The manual's own example: "modplay --render out/ *.xm".
TEST_F(ModplaySoundOptions, AFolderNameEndingInSlashIsMadeWhenMissing) {
    // A trailing slash means a folder, and any missing levels of it are created.
    const RunResult run = RunModplay({"--render", Path("new/deeper/"), module_}, Path("run"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Decode(Path("new/deeper/left.wav")).info.frames, kLeftSongFrames);
    WriteFile(Path("file"), "x");
    // "file/" names an existing plain file, so the render fails with status 1.
    EXPECT_EQ(RunModplay({"--render", Path("file/"), module_}, Path("run")).status, 1);
}

TEST_F(ModplaySoundOptions, ADashReadsTheModuleFromStandardInput) {
    const Sound file = Render("file", {});
    // "-" as the input reads the module from standard input, and the render must match one made
    // from the file.
    const RunResult piped = RunShell(
        "cat " + Quote(module_) + " | \"$MODPLAY\" --render " + Quote(Path("piped.wav")) + " -", Path("run"));
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(Decode(Path("piped.wav")).samples, file.samples);
    const RunResult info = RunShell("\"$MODPLAY\" --info - <" + Quote(module_), Path("run"));
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out.rfind("file: standard input\nsize: " + std::to_string(ReadFile(module_).size()) + " bytes\n", 0),
              0u)
        << info.out;
    // Empty standard input cannot be opened, which gives status 1. Giving "-" twice is a usage
    // error, status 2.
    const RunResult empty = RunShell("\"$MODPLAY\" --info - </dev/null", Path("run"));
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "modplay: standard input: cannot open\n");
    EXPECT_EQ(RunModplay({"--info", "-", "-"}, Path("run")).status, 2);
}

TEST_F(ModplaySoundOptions, ShortHelpAndVersion) {
    const RunResult help = RunModplay({"-h"}, Path("run"));
    EXPECT_EQ(help.status, 0);
    // The short forms must print exactly what the long forms print.
    EXPECT_EQ(help.out, RunModplay({"--help"}, Path("run")).out);
    const RunResult version = RunModplay({"-V"}, Path("run"));
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, RunModplay({"--version"}, Path("run")).out);
}

}  // namespace
