// The command line of modplay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace modplay {

enum class Command { help, version, info, render, play };

// The formats --format names (and --raw, the old name of raw).
enum class OutputFormat { fromName, wav, flac, ogg, raw };

struct Options {
    Command command = Command::help;
    std::vector<std::string> inputs;  // modules and folders, in the order given; "-": standard input
    std::string outputPath;           // --render: a file, a folder or "-" for standard output
    std::optional<double> seconds;    // render that long; when playing, stop after that much sound
    bool noLoop = false;              // stop at the end of the song
    std::string positionsPath;        // empty: no position list; "-": standard output
    OutputFormat format = OutputFormat::fromName;
    bool force = false;  // --render: an existing output may be replaced
    bool loop = false;   // live: each song for ever
    int repeat = 0;      // live: passes after the first
    bool shuffle = false;
    bool quiet = false;
    // How the sound is made (the player's settings) and where it begins.
    uint32_t sampleRate = 48000;
    int32_t gainMillibel = 0;
    int32_t stereoSeparation = 100;  // percent
    int32_t interpolation = 1;       // MOD_INTERP_*
    bool mono = false;               // one channel: rendered files hold one, live sound is the same on both
    std::optional<uint32_t> startOrder;
    std::optional<int64_t> seekMs;
};

struct ParsedCommandLine {
    std::optional<Options> options;  // empty on a usage error
    std::string error;               // what was wrong, one line
};

ParsedCommandLine ParseOptions(int argc, char** argv);

// Seconds as "90", "1.5", "1:30" or "1:02.5"; empty when it is none of those.
std::optional<double> ParseTime(const std::string& text);

extern const char* const kUsage;
extern const char* const kVersion;

}  // namespace modplay
