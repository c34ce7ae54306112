// The command line: what it accepts, and how it says what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modplay_harness.h"
#include "options.h"

namespace {

using namespace modplay_test;

// Builds an argv the way a shell would, with the program name first, so that argc counts it. The
// char pointers point into `words`, which is this function's own copy, so they stay valid for the
// whole ParseOptions call.
modplay::ParsedCommandLine Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "modplay");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    return modplay::ParseOptions(static_cast<int>(argv.size()), argv.data());
}

// After "--", every word is an input, even one that starts with a dash or names an option. The
// --render given before the "--" still sets the command.
TEST(ModplayOptions, DoubleDashMakesTheRestFiles) {
    const auto parsed = Parse({"--render", "out.wav", "--", "-x.xm", "--info"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->command, modplay::Command::render);
    EXPECT_EQ(parsed.options->inputs, (std::vector<std::string>{"-x.xm", "--info"}));
}

// Both spellings, "--name=value" and "--name value", must give the same options. The --seconds
// value 1.5 also shows that a fraction is kept.
TEST(ModplayOptions, ValuesComeAfterAnEqualsSignOrAsTheNextWord) {
    for (const auto& words :
         {std::vector<std::string>{"--render=o.wav", "--seconds=1.5", "--positions=p", "a.xm"},
          std::vector<std::string>{"--render", "o.wav", "--seconds", "1.5", "--positions", "p", "a.xm"}}) {
        const auto parsed = Parse(words);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->outputPath, "o.wav");
        EXPECT_EQ(parsed.options->seconds, 1.5);
        EXPECT_EQ(parsed.options->positionsPath, "p");
    }
}

// With no command option the command is play, which takes several inputs, including a folder name
// such as "songs", and keeps them in the order given.
TEST(ModplayOptions, PlayingTakesSeveralFilesAndItsOwnOptions) {
    const auto parsed = Parse({"-q", "--shuffle", "--repeat=2", "a.xm", "songs", "b.xm"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->command, modplay::Command::play);
    EXPECT_EQ(parsed.options->inputs, (std::vector<std::string>{"a.xm", "songs", "b.xm"}));
    EXPECT_TRUE(parsed.options->quiet);
    EXPECT_TRUE(parsed.options->shuffle);
    EXPECT_EQ(parsed.options->repeat, 2);
}

// One command line that must be refused. `words` leaves out the program name, since Parse adds it,
// and `problem` is the exact error text without the "modplay: " prefix.
struct UsageCase {
    std::vector<std::string> words;
    const char* problem;
};

class ModplayUsageError : public ::testing::TestWithParam<UsageCase> {};

// Every case must return no options and exactly the expected message.
TEST_P(ModplayUsageError, SaysWhatWasWrong) {
    const auto parsed = Parse(GetParam().words);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, GetParam().problem);
}

// An empty line has no module. A lone "-x.xm" counts as an unknown option because no "--" comes
// before it. "--render" as the last word has no value, while "--render=" has an empty one, and the
// two get different messages. Options meant for render or for playing are refused with another
// command.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModplayUsageError,
    ::testing::Values(UsageCase{{}, "no module given"}, UsageCase{{"--bogus", "a.xm"}, "unknown option --bogus"},
                      UsageCase{{"-x.xm"}, "unknown option -x.xm"},
                      UsageCase{{"a.xm", "--render"}, "--render needs a value"},
                      UsageCase{{"--render=", "a.xm"}, "--render needs an output file"},
                      UsageCase{{"--info=yes", "a.xm"}, "--info takes no value"},
                      UsageCase{{"--render", "o.wav", "--seconds", "abc", "a.xm"},
                                "--seconds takes a number of seconds from 0 to 1000000, not 'abc'"},
                      UsageCase{{"--repeat", "-1", "a.xm"}, "--repeat takes a count from 0 on, not '-1'"},
                      UsageCase{{"--raw", "a.xm"}, "--positions, --raw, --format and --force go with --render"},
                      UsageCase{{"--info", "--loop", "a.xm"}, "--loop, --repeat and --shuffle go with playing"},
                      UsageCase{{"--loop", "--repeat", "1", "a.xm"}, "--loop and --repeat cannot be combined"},
                      UsageCase{{"--info", "--render", "o.wav", "a.xm"},
                                "--render cannot be combined with another command"},
                      UsageCase{{"--info", "--no-loop", "a.xm"}, "--no-loop does not go with --info"}));

// Runs the built program inside the scratch folder that ModplayFolder provides.
class ModplayProgram : public ModplayFolder {};

// A usage error exits with 2, writes nothing to standard output and puts exactly two lines on
// standard error.
TEST_F(ModplayProgram, AUsageErrorIsOneLineThenWhereHelpIs) {
    const RunResult run = RunModplay({"--render", "o.wav", "--seconds", "abc", "a.xm"}, Path("run"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "modplay: --seconds takes a number of seconds from 0 to 1000000, not 'abc'\n"
              "Try 'modplay --help' for the usage.\n");
}

// The options a help line describes: "  -q, --quiet   what it does".
std::vector<std::string> OptionsOfLine(const std::string& line) {
    std::vector<std::string> options;
    // rfind with position 0 only tests whether the line begins with "  -", so prose lines and
    // lines that start with text give no options.
    if (line.rfind("  -", 0) != 0) return options;
    // The option column runs from index 2 to the first double space. If a line has no double
    // space, find returns npos, npos - 2 is huge, and substr then takes the rest of the line.
    const std::string column = line.substr(2, line.find("  ", 2) - 2);
    std::size_t at = 0;
    while (at < column.size()) {
        // The last entry has no ", " after it, so min clamps it to the column's end. For "-q,
        // --quiet" this gives "-q" and then "--quiet".
        const std::size_t comma = std::min(column.find(", ", at), column.size());
        const std::string word = column.substr(at, comma - at);
        // Cuts each entry at its first space, which drops a value placeholder, so "--repeat N" is
        // counted as "--repeat".
        options.push_back(word.substr(0, word.find(' ')));
        // Skips past ", ". After the last entry, at becomes size + 2, which ends the loop.
        at = comma + 2;
    }
    return options;
}

TEST_F(ModplayProgram, HelpListsEachOptionOnce) {
    const RunResult run = RunModplay({"--help"}, Path("run"));
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> listed;
    std::size_t at = 0;
    while (at < run.out.size()) {
        // A last line with no newline still ends at the output's size, so it is scanned too.
        const std::size_t end = std::min(run.out.find('\n', at), run.out.size());
        for (const std::string& option : OptionsOfLine(run.out.substr(at, end - at))) listed.push_back(option);
        at = end + 1;
    }
    // Each option, "--" included, must appear exactly once across all help lines. A count of 0
    // means the option is missing, and 2 means it is listed twice.
    for (const std::string option :
         {"--loop",          "--repeat",  "--shuffle", "-q",      "--quiet",      "--no-loop", "--info",
          "--render",        "--seconds", "--raw",     "--force", "--positions",  "--help",    "-h",
          "--version",       "-V",        "--start",   "--seek",  "--samplerate", "--gain",    "--stereo",
          "--interpolation", "--mono",    "--format",  "--"})
        EXPECT_EQ(std::count(listed.begin(), listed.end(), option), 1) << option << "\n" << run.out;
}

TEST_F(ModplayProgram, VersionNamesTheProgram) {
    const RunResult run = RunModplay({"--version"}, Path("run"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("modplay ", 0), 0u) << run.out;
}

TEST_F(ModplayProgram, AFileThatLooksLikeAnOptionIsGivenAfterDoubleDash) {
    const std::string module = WriteModule("-x.xm", SongOfOrders(1, 8, 2, 125));
    // The shell changes into the folder so that the relative name "-x.xm" reaches the program
    // unchanged after "--".
    const RunResult run = RunShell("cd " + Quote(Path("")) + " && \"$MODPLAY\" --info -- -x.xm", Path("run"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("file: -x.xm\n"), std::string::npos) << run.out;
}

// ParseTime takes plain seconds or m:ss. The seconds after the colon need two digits below 60, so
// "1:5" and "1:60" fail, and so do negative, non-numeric and empty text. For example, "1:05" is 60
// + 5 = 65 and "0:10.5" is 10.5.
TEST(ModplayOptions, TimesAreSecondsOrMinutesAndSeconds) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    for (const Case& c : {Case{"10", 10.0}, Case{"2.5", 2.5}, Case{"1:05", 65.0}, Case{"0:10.5", 10.5},
                          Case{"12:00", 720.0}, Case{"1:5", std::nullopt}, Case{"1:60", std::nullopt},
                          Case{"-1", std::nullopt}, Case{"a:00", std::nullopt}, Case{"", std::nullopt}})
        EXPECT_EQ(modplay::ParseTime(c.text), c.seconds) << c.text;
}

// The --gain value is stored in millibels: -3.5 dB × 100 = -350. "cubic" becomes 2 and "1:30"
// becomes 90 000 ms. Sound options are refused with --info.
TEST(ModplayOptions, SoundOptionsBecomeSettings) {
    const auto parsed = Parse({"--samplerate", "44100", "--gain", "-3.5", "--stereo=40", "--interpolation", "cubic",
                               "--mono", "--seek", "1:30", "--seconds", "5", "a.xm"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->command, modplay::Command::play);
    EXPECT_EQ(parsed.options->sampleRate, 44100u);
    EXPECT_EQ(parsed.options->gainMillibel, -350);
    EXPECT_EQ(parsed.options->stereoSeparation, 40);
    EXPECT_EQ(parsed.options->interpolation, 2);
    EXPECT_TRUE(parsed.options->mono);
    EXPECT_EQ(parsed.options->seekMs, 90000);
    EXPECT_EQ(parsed.options->seconds, 5.0);
    const auto info = Parse({"--info", "--gain", "3", "a.xm"});
    EXPECT_EQ(info.error, "--gain does not go with --info");
}

}  // namespace
