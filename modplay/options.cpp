#include "options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace modplay {

const char* const kUsage =
    "usage: modplay --info FILE\n"
    "       modplay --render OUT.wav [--seconds N] [--no-loop] [--positions POS] FILE\n"
    "       modplay --help\n"
    "\n"
    "  --info FILE        print what the module declares and how long one pass lasts\n"
    "  --render OUT.wav   write 48000 Hz 16-bit stereo; without --seconds one pass\n"
    "  --seconds N        render exactly N seconds, looping as the module says\n"
    "  --no-loop          with --seconds: stop at the end of one pass if it comes first\n"
    "  --positions POS    write '<block> <order> <row>' per 1024-frame block\n";

namespace {

std::optional<double> ParseSeconds(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < 0 || value > 1e6) return std::nullopt;
    return value;
}

// Takes the value that follows option `argv[i]`, moving `i` onto it.
const char* TakeValue(int argc, char** argv, int& i) { return i + 1 < argc ? argv[++i] : nullptr; }

bool IsOption(const char* argument, const char* name) { return std::strcmp(argument, name) == 0; }

bool ParseArgument(int argc, char** argv, int& i, Options& options, bool& seenCommand) {
    const char* argument = argv[i];
    if (IsOption(argument, "--help")) {
        options.command = Command::help;
        seenCommand = true;
        return true;
    }
    if (IsOption(argument, "--info")) {
        if (seenCommand) return false;
        seenCommand = true;
        options.command = Command::info;
        return true;
    }
    if (IsOption(argument, "--render")) {
        const char* path = TakeValue(argc, argv, i);
        if (seenCommand || path == nullptr) return false;
        seenCommand = true;
        options.command = Command::render;
        options.wavPath = path;
        return true;
    }
    if (IsOption(argument, "--seconds")) {
        const char* value = TakeValue(argc, argv, i);
        options.seconds = value ? ParseSeconds(value) : std::nullopt;
        return options.seconds.has_value();
    }
    if (IsOption(argument, "--no-loop")) {
        options.noLoop = true;
        return true;
    }
    if (IsOption(argument, "--positions")) {
        const char* path = TakeValue(argc, argv, i);
        if (path == nullptr) return false;
        options.positionsPath = path;
        return true;
    }
    if (argument[0] == '-' && argument[1] != '\0') return false;
    if (!options.module.empty()) return false;
    options.module = argument;
    return true;
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    bool seenCommand = false;
    for (int i = 1; i < argc; ++i)
        if (!ParseArgument(argc, argv, i, options, seenCommand)) return std::nullopt;
    if (!seenCommand) return std::nullopt;
    if (options.command == Command::help) return options;
    if (options.module.empty()) return std::nullopt;
    const bool renderOptions = options.seconds || options.noLoop || !options.positionsPath.empty();
    if (options.command == Command::info && renderOptions) return std::nullopt;
    return options;
}

}  // namespace modplay
