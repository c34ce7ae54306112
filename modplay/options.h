// The command line of modplay.
#pragma once

#include <optional>
#include <string>

namespace modplay {

enum class Command { help, info, render };

struct Options {
    Command command = Command::help;
    std::string module;     // the module file
    std::string wavPath;    // --render
    std::optional<double> seconds;
    bool noLoop = false;
    std::string positionsPath;  // empty: no position list
};

// Empty when the arguments do not make a valid command line.
std::optional<Options> ParseOptions(int argc, char** argv);

extern const char* const kUsage;

}  // namespace modplay
