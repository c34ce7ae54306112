// The command line of modplay.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace modplay {

enum class Command { help, version, info, render, play };

struct Options {
    Command command = Command::help;
    std::vector<std::string> inputs;  // modules and folders, in the order given
    std::string outputPath;           // --render: a file, a folder or "-" for standard output
    std::optional<double> seconds;
    bool noLoop = false;        // --render: stop at the end of the song
    std::string positionsPath;  // empty: no position list
    bool raw = false;           // --render: headerless PCM
    bool force = false;         // --render: an existing output may be replaced
    bool loop = false;          // live: each song for ever
    int repeat = 0;             // live: passes after the first
    bool shuffle = false;
    bool quiet = false;
};

struct ParsedCommandLine {
    std::optional<Options> options;  // empty on a usage error
    std::string error;               // what was wrong, one line
};

ParsedCommandLine ParseOptions(int argc, char** argv);

extern const char* const kUsage;
extern const char* const kVersion;

}  // namespace modplay
