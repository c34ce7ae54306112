#include "options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace modplay {

const char* const kVersion = "modplay 1.1.0 (modplayer library)";

const char* const kUsage =
    "usage: modplay [OPTIONS] FILE|FOLDER...\n"
    "       modplay --info FILE|FOLDER...\n"
    "       modplay --render OUT [OPTIONS] FILE|FOLDER...\n"
    "\n"
    "Plays XM modules through the sound card, each once and in the order given;\n"
    "folders are searched for .xm files.\n"
    "\n"
    "  --loop             play each song for ever, looping as the module says\n"
    "  --repeat N         play each song N more times after the first\n"
    "  --shuffle          play the songs in a random order\n"
    "  -q, --quiet        no status line\n"
    "  --no-loop          stop at the end of the song (the default when playing;\n"
    "                     with --render --seconds, stop there if it comes first)\n"
    "  --info             print what each module holds and how long it lasts\n"
    "  --render OUT       write the sound to OUT instead: .wav, .flac or .ogg by its\n"
    "                     extension, '-' for standard output (WAV), a folder for\n"
    "                     one file per module named after it; 48000 Hz stereo\n"
    "  --seconds N        render exactly N seconds, looping as the module says\n"
    "  --raw              render headerless 16-bit little-endian stereo PCM\n"
    "  --force            let --render replace an existing file\n"
    "  --positions POS    with --render: write '<block> <order> <row>' per\n"
    "                     1024-frame block\n"
    "  --help             print this help\n"
    "  --version          print the version\n"
    "  --                 what follows are files, even if they begin with '-'\n"
    "\n"
    "Keys while playing: space pause, + and - volume, left/right previous/next\n"
    "order, h/l or shift/ctrl/alt+left/right 5 seconds back/forward, n/p or\n"
    "up/down next/previous song, 1-9 and 0 mute channel 1-10, shift+1-0\n"
    "(!@#$%^&*()) solo it, ? the keys, q or Escape quit.\n";

namespace {

using Args = std::vector<std::string_view>;

struct Parser {
    Options options;
    std::string error;
    bool seenCommand = false;
    bool seenLoop = false;
    bool seenRepeat = false;
    bool seenRenderOnly = false;
    bool seenPlayOnly = false;
};

std::optional<double> ParseSeconds(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0 || value > 1e6) return std::nullopt;
    return value;
}

std::optional<int> ParseCount(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 1000000) return std::nullopt;
    return static_cast<int>(value);
}

bool SetCommand(Parser& parser, Command command, const std::string& name) {
    if (parser.seenCommand && parser.options.command != command) {
        parser.error = name + " cannot be combined with another command";
        return false;
    }
    parser.seenCommand = true;
    parser.options.command = command;
    return true;
}

// Options that take no value. False with `parser.error` set when `name` is
// not one of them.
bool ApplyFlag(Parser& parser, const std::string& name) {
    Options& o = parser.options;
    if (name == "--help") return SetCommand(parser, Command::help, name);
    if (name == "--version") return SetCommand(parser, Command::version, name);
    if (name == "--info") return SetCommand(parser, Command::info, name);
    if (name == "--no-loop") return o.noLoop = true;
    if (name == "--loop") return parser.seenPlayOnly = parser.seenLoop = o.loop = true;
    if (name == "--shuffle") return parser.seenPlayOnly = o.shuffle = true;
    if (name == "-q" || name == "--quiet") return o.quiet = true;
    if (name == "--raw") return parser.seenRenderOnly = o.raw = true;
    if (name == "--force") return parser.seenRenderOnly = o.force = true;
    parser.error = "unknown option " + name;
    return false;
}

bool TakesValue(const std::string& name) {
    return name == "--render" || name == "--seconds" || name == "--positions" || name == "--repeat";
}

bool ApplyValue(Parser& parser, const std::string& name, const std::string& value) {
    Options& o = parser.options;
    if (name == "--render") {
        if (value.empty()) parser.error = "--render needs an output file";
        if (!parser.error.empty() || !SetCommand(parser, Command::render, name)) return false;
        o.outputPath = value;
        return true;
    }
    if (name == "--seconds") {
        o.seconds = ParseSeconds(value);
        if (!o.seconds) parser.error = "--seconds takes a number of seconds from 0 to 1000000, not '" + value + "'";
        return parser.seenRenderOnly = o.seconds.has_value();
    }
    if (name == "--positions") {
        o.positionsPath = value;
        if (value.empty()) parser.error = "--positions needs a file";
        return parser.seenRenderOnly = !value.empty();
    }
    const std::optional<int> count = ParseCount(value);
    if (!count) parser.error = "--repeat takes a count from 0 on, not '" + value + "'";
    o.repeat = count.value_or(0);
    return parser.seenPlayOnly = parser.seenRepeat = count.has_value();
}

// Reads the option at `args[i]`, with its value from "=value" or from the
// next argument, moving `i` past what it used.
bool ApplyOption(Parser& parser, const Args& args, std::size_t& i) {
    std::string name(args[i]);
    std::optional<std::string> value;
    const std::size_t equals = name.find('=');
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
    }
    if (!TakesValue(name)) {
        if (value &&
            (name == "--help" || name == "--version" || name == "--info" || name == "--no-loop" || name == "--loop" ||
             name == "--shuffle" || name == "--quiet" || name == "--raw" || name == "--force")) {
            parser.error = name + " takes no value";
            return false;
        }
        return ApplyFlag(parser, name);
    }
    if (!value) {
        if (i + 1 >= args.size()) {
            parser.error = name + " needs a value";
            return false;
        }
        value = std::string(args[++i]);
    }
    return ApplyValue(parser, name, *value);
}

// The combinations that make no sense, said in one line.
std::string Conflict(const Parser& parser) {
    const Options& o = parser.options;
    if (o.command == Command::help || o.command == Command::version) return {};
    if (o.inputs.empty()) return "no module given";
    if (parser.seenLoop && parser.seenRepeat) return "--loop and --repeat cannot be combined";
    if (parser.seenRenderOnly && o.command != Command::render)
        return "--seconds, --positions, --raw and --force go with --render";
    if (parser.seenPlayOnly && o.command != Command::play) return "--loop, --repeat and --shuffle go with playing";
    if (o.command == Command::info && o.noLoop) return "--no-loop does not go with --info";
    return {};
}

}  // namespace

ParsedCommandLine ParseOptions(int argc, char** argv) {
    const Args args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    Parser parser;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view argument = args[i];
        if (!onlyFiles && argument == "--") {
            onlyFiles = true;
        } else if (!onlyFiles && argument.size() > 1 && argument[0] == '-') {
            if (!ApplyOption(parser, args, i)) return {std::nullopt, parser.error};
        } else {
            parser.options.inputs.emplace_back(argument);
        }
    }
    // Modules without a command are played.
    if (!parser.seenCommand) parser.options.command = Command::play;
    const std::string conflict = Conflict(parser);
    if (!conflict.empty()) return {std::nullopt, conflict};
    return {parser.options, {}};
}

}  // namespace modplay
