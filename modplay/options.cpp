/*
 * Turns argv into an Options value or a one-line usage error, and holds the usage and version
 * texts. ParseOptions walks the arguments and hands each one that starts with '-' to ApplyOption.
 * ApplyOption splits "--name=value", decides whether the name takes a value and passes it to
 * ApplyFlag or the ApplyValue family; any other argument becomes an input. These setters all fill
 * one Parser: the options, the error, and which options were seen or tied to one command. After
 * the last argument, Conflict checks the combinations, and only then is --raw turned into the raw
 * format.
 */
#include "options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace modplay {

const char* const kVersion = "modplay 1.2.0 (modplayer library)";

const char* const kUsage =
    "usage: modplay [OPTIONS] FILE|FOLDER...\n"
    "       modplay --info FILE|FOLDER...\n"
    "       modplay --render OUT [OPTIONS] FILE|FOLDER...\n"
    "\n"
    "Plays XM modules through the sound card, each once and in the order given;\n"
    "folders are searched for .xm files, and '-' reads a module from standard input.\n"
    "\n"
    "  --loop             play each song for ever, looping as the module says\n"
    "  --repeat N         play each song N more times after the first\n"
    "  --shuffle          play the songs in a random order\n"
    "  -q, --quiet        no status line\n"
    "  --no-loop          stop at the end of the song (the default; with --seconds,\n"
    "                     stop there if it comes first)\n"
    "  --seconds N        play or render N seconds of sound, looping as the module says\n"
    "  --start ORDER      begin at order position ORDER (from 0)\n"
    "  --seek TIME        begin TIME into the song (seconds, or m:ss), exactly\n"
    "  --samplerate HZ    frames per second, 8000 to 192000 (48000)\n"
    "  --gain DB          amplification, -24 to 12 dB (0); loud songs clip\n"
    "  --stereo PERCENT   stereo separation, 0 (mono) to 100 (the song's own, the default)\n"
    "  --interpolation nearest|linear|cubic\n"
    "                     how samples are resampled (linear)\n"
    "  --mono             one channel: a rendered file holds one, and both speakers\n"
    "                     play the same when playing\n"
    "  --info             print what each module holds and how long it lasts\n"
    "  --render OUT       write the sound to OUT instead: .wav, .flac or .ogg by its\n"
    "                     extension, '-' for standard output (WAV; not a terminal),\n"
    "                     a folder (an existing one, or OUT/ which is made) for one\n"
    "                     file per module named after it\n"
    "  --format FORMAT    wav, flac, ogg or raw: for an OUT without extension, '-'\n"
    "                     and folders\n"
    "  --raw              the same as --format raw: headerless 16-bit little-endian PCM\n"
    "  --force            let --render replace an existing file\n"
    "  --positions POS    with --render: write '<block> <order> <row>' per\n"
    "                     1024-frame block to POS, '-' for standard output\n"
    "  -h, --help         print this help\n"
    "  -V, --version      print the version\n"
    "  --                 what follows are files, even if they begin with '-'\n"
    "\n"
    "Keys while playing: space pause, + and - volume, left/right previous/next\n"
    "order, h/l or shift/ctrl/alt+left/right 5 seconds back/forward, n/p or\n"
    "up/down next/previous song, 1-9 and 0 mute channel 1-10, shift+1-0\n"
    "(!@#$%^&*()) solo it, ? the keys, q or Escape quit.\n"
    "\n"
    "Without a sound card nothing can be played: SDL_AUDIODRIVER chooses SDL's\n"
    "audio driver (for example pulseaudio, alsa or pipewire), and --render writes\n"
    "the sound to a file instead.\n";

namespace {

using Args = std::vector<std::string_view>;

// State shared by every setter during one ParseOptions call; the seen* flags record what was
// given, because the Options defaults alone cannot tell "given as 0" from "not given".
struct Parser {
    Options options;
    std::string error;
    bool seenCommand = false;
    bool seenLoop = false;
    bool seenRepeat = false;
    bool seenRaw = false;
    bool seenFormat = false;
    std::string renderOnly;  // the first option seen that goes with --render alone
    std::string playOnly;    // ... with playing alone
    std::string notInfo;     // ... with playing and --render
};

// strtod leaves `end` on the '\0' of an empty string, so the empty check is what rejects "";
// trailing text such as "1.5x" stops `end` early, and isfinite rejects "inf" and "nan".
std::optional<double> ParseNumber(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> ParseSeconds(const std::string& text) {
    const std::optional<double> value = ParseNumber(text);
    // Both bounds are inclusive: "0" and "1000000" pass, "-1" and "1000001" do not.
    if (!value || *value < 0 || *value > 1e6) return std::nullopt;
    return value;
}

std::optional<long> ParseInteger(const std::string& text, long low, long high) {
    char* end = nullptr;
    // On overflow strtol gives LONG_MAX or LONG_MIN, which every range used here rejects.
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high) return std::nullopt;
    return value;
}

bool SetCommand(Parser& parser, Command command, const std::string& name) {
    // Giving the same command twice ("--info --info") is accepted; a different one ("--render out
    // --help") is an error.
    if (parser.seenCommand && parser.options.command != command) {
        parser.error = name + " cannot be combined with another command";
        return false;
    }
    parser.seenCommand = true;
    parser.options.command = command;
    return true;
}

void Note(std::string& first, const std::string& name) {
    // Only the first name is kept, so Conflict names the first option that clashes.
    if (first.empty()) first = name;
}

// The flags that belong to one command: each is noted in `first` (the
// first such option seen names the conflict) and set.
bool NoteFlag(std::string& first, const std::string& name, bool& flag) {
    // Always true, so ApplyFlag can return it or chain it with &&.
    if (first.empty()) first = name;
    flag = true;
    return true;
}

// Options that take no value. False with `parser.error` set when `name` is
// not one of them.
bool ApplyFlag(Parser& parser, const std::string& name) {
    Options& o = parser.options;
    if (name == "-h" || name == "--help") return SetCommand(parser, Command::help, name);
    if (name == "-V" || name == "--version") return SetCommand(parser, Command::version, name);
    if (name == "--info") return SetCommand(parser, Command::info, name);
    // The assignment yields true, which ApplyFlag returns as success.
    if (name == "--no-loop") return o.noLoop = true;
    if (name == "-q" || name == "--quiet") return o.quiet = true;
    // The && only moves on because NoteFlag returns true; --loop is both recorded in seenLoop (for
    // Conflict) and set in the options.
    if (name == "--loop") return NoteFlag(parser.playOnly, name, parser.seenLoop) && (o.loop = true);
    if (name == "--shuffle") return NoteFlag(parser.playOnly, name, o.shuffle);
    if (name == "--raw") return NoteFlag(parser.renderOnly, name, parser.seenRaw);
    if (name == "--force") return NoteFlag(parser.renderOnly, name, o.force);
    if (name == "--mono") return NoteFlag(parser.notInfo, name, o.mono);
    // Also reached for a "--name=value" whose name is neither a flag nor a valued option, e.g.
    // "--bogus=1" reports "unknown option --bogus".
    parser.error = "unknown option " + name;
    return false;
}

// Only long names are listed, since only "--" arguments are ever split at '='.
bool IsFlag(const std::string& name) {
    for (const char* flag :
         {"--help", "--version", "--info", "--no-loop", "--loop", "--shuffle", "--quiet", "--raw", "--force", "--mono"})
        if (name == flag) return true;
    return false;
}

bool TakesValue(const std::string& name) {
    // Names listed here always read a value, from "=value" or the next argument.
    for (const char* option : {"--render", "--seconds", "--positions", "--repeat", "--samplerate", "--gain", "--stereo",
                               "--interpolation", "--start", "--seek", "--format"})
        if (name == option) return true;
    return false;
}

// Sets `error` when `ok` is false; returns `ok`.
bool Check(Parser& parser, bool ok, const std::string& error) {
    if (!ok) parser.error = error;
    return ok;
}

bool ApplySoundValue(Parser& parser, const std::string& name, const std::string& value) {
    Options& o = parser.options;
    // Each option handled here is noted for Conflict, which rejects it with --info.
    Note(parser.notInfo, name);
    const std::string given = ", not '" + value + "'";
    if (name == "--samplerate") {
        const std::optional<long> rate = ParseInteger(value, 8000, 192000);
        // The field takes 0 on a bad value, but the failed Check ends the parse, so that 0 is
        // never used.
        o.sampleRate = static_cast<uint32_t>(rate.value_or(0));
        return Check(parser, rate.has_value(), "--samplerate takes a rate from 8000 to 192000 Hz" + given);
    }
    if (name == "--gain") {
        const std::optional<double> decibels = ParseNumber(value);
        const bool ok = decibels && *decibels >= -24 && *decibels <= 12;
        // Decibels become hundredths: 1.234 dB gives 123.4, rounded to 123 millibel.
        o.gainMillibel = ok ? static_cast<int32_t>(std::lround(*decibels * 100)) : 0;
        return Check(parser, ok, "--gain takes decibels from -24 to 12" + given);
    }
    if (name == "--stereo") {
        const std::optional<long> percent = ParseInteger(value, 0, 100);
        o.stereoSeparation = static_cast<int32_t>(percent.value_or(0));
        return Check(parser, percent.has_value(), "--stereo takes a percentage from 0 to 100" + given);
    }
    // Any name that reaches this point is --interpolation, because ApplyValue only sends the four
    // sound options here.
    const char* const modes[] = {"nearest", "linear", "cubic"};
    const auto mode = std::find(std::begin(modes), std::end(modes), value);
    // The position in `modes` is the value: nearest 0, linear 1, cubic 2, which makes the Options
    // default of 1 linear.
    o.interpolation = static_cast<int32_t>(mode - std::begin(modes));
    return Check(parser, mode != std::end(modes), "--interpolation takes nearest, linear or cubic" + given);
}

bool ApplyPlaceValue(Parser& parser, const std::string& name, const std::string& value) {
    Options& o = parser.options;
    Note(parser.notInfo, name);
    const std::string given = ", not '" + value + "'";
    if (name == "--seconds") {
        o.seconds = ParseSeconds(value);
        return Check(parser, o.seconds.has_value(), "--seconds takes a number of seconds from 0 to 1000000" + given);
    }
    if (name == "--start") {
        const std::optional<long> order = ParseInteger(value, 0, 255);
        // startOrder stays empty on a bad value, so Conflict and GoToStart see no --start.
        if (order) o.startOrder = static_cast<uint32_t>(*order);
        return Check(parser, order.has_value(), "--start takes an order position from 0 to 255" + given);
    }
    // Every name handled here except --seconds and --start is --seek.
    const std::optional<double> seconds = ParseTime(value);
    // Seconds become milliseconds: "1:02.5" is 62.5 s, so 62500 ms.
    if (seconds) o.seekMs = static_cast<int64_t>(std::llround(*seconds * 1000));
    return Check(parser, seconds.has_value(), "--seek takes a time as seconds or m:ss" + given);
}

bool ApplyOutputValue(Parser& parser, const std::string& name, const std::string& value) {
    Options& o = parser.options;
    if (name == "--render") {
        // The error is set before SetCommand so an empty OUT is reported as such, not as a command
        // clash.
        if (value.empty()) parser.error = "--render needs an output file";
        if (!parser.error.empty() || !SetCommand(parser, Command::render, name)) return false;
        o.outputPath = value;
        return true;
    }
    // --render itself is the command and is not noted; --positions and --format are, so Conflict
    // rejects them without --render.
    Note(parser.renderOnly, name);
    if (name == "--positions") {
        o.positionsPath = value;
        return Check(parser, !value.empty(), "--positions needs a file");
    }
    const char* const formats[] = {"wav", "flac", "ogg", "raw"};
    const auto format = std::find(std::begin(formats), std::end(formats), value);
    // fromName is the first enumerator, so the index is counted from wav: "flac" at index 1 gives
    // wav + 1, flac.
    o.format = static_cast<OutputFormat>(static_cast<int>(OutputFormat::wav) + (format - std::begin(formats)));
    // Set even for "--format raw"; Conflict only objects when --raw meets a format other than raw.
    parser.seenFormat = true;
    return Check(parser, format != std::end(formats), "--format takes wav, flac, ogg or raw, not '" + value + "'");
}

bool ApplyValue(Parser& parser, const std::string& name, const std::string& value) {
    // Only names that TakesValue accepts reach here, so the last branch below covers --samplerate,
    // --gain, --stereo and --interpolation.
    if (name == "--render" || name == "--positions" || name == "--format") return ApplyOutputValue(parser, name, value);
    if (name == "--seconds" || name == "--start" || name == "--seek") return ApplyPlaceValue(parser, name, value);
    if (name != "--repeat") return ApplySoundValue(parser, name, value);
    Note(parser.playOnly, name);
    // Repeat counts run from 0 to 1000000 inclusive.
    const std::optional<long> count = ParseInteger(value, 0, 1000000);
    parser.options.repeat = static_cast<int>(count.value_or(0));
    parser.seenRepeat = true;
    return Check(parser, count.has_value(), "--repeat takes a count from 0 on, not '" + value + "'");
}

// Reads the option at `args[i]`, with its value from "=value" or from the
// next argument, moving `i` past what it used.
bool ApplyOption(Parser& parser, const Args& args, std::size_t& i) {
    // "--gain=-3" becomes name "--gain" and value "-3"; short options such as "-q" are never
    // split.
    std::string name(args[i]);
    std::optional<std::string> value;
    const std::size_t equals = name.find('=');
    // rfind at position 0 only tests whether the name begins with "--".
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
    }
    if (!TakesValue(name)) {
        // "--quiet=1" is refused as taking no value; an unknown "--x=1" falls through to
        // ApplyFlag's error.
        if (value && IsFlag(name)) {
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
        // The next argument is taken whatever it looks like, so "--gain -3" and "--render -" work.
        value = std::string(args[++i]);
    }
    return ApplyValue(parser, name, *value);
}

// The combinations that make no sense, said in one line.
std::string Conflict(const Parser& parser) {
    // Checks run in this order and only the first match is reported.
    const Options& o = parser.options;
    // Help and version need no inputs and ignore every other option.
    if (o.command == Command::help || o.command == Command::version) return {};
    if (o.inputs.empty()) return "no module given";
    if (std::count(o.inputs.begin(), o.inputs.end(), "-") > 1) return "standard input can be read only once";
    if (parser.seenLoop && parser.seenRepeat) return "--loop and --repeat cannot be combined";
    if (o.startOrder && o.seekMs) return "--start and --seek cannot be combined";
    // "--raw --format wav" conflicts; "--raw --format raw" is accepted.
    if (parser.seenRaw && parser.seenFormat && o.format != OutputFormat::raw)
        return "--raw and --format " +
               std::string(o.format == OutputFormat::wav    ? "wav"
                           : o.format == OutputFormat::flac ? "flac"
                                                            : "ogg") +
               " cannot be combined";
    // Each group's note holds the first option of that group, so one such option is enough to
    // trigger the message.
    if (!parser.renderOnly.empty() && o.command != Command::render)
        return "--positions, --raw, --format and --force go with --render";
    if (!parser.playOnly.empty() && o.command != Command::play) return "--loop, --repeat and --shuffle go with playing";
    if (o.command == Command::info && o.noLoop) return "--no-loop does not go with --info";
    // The note names the first sound or place option given, e.g. "--gain does not go with --info".
    if (o.command == Command::info && !parser.notInfo.empty()) return parser.notInfo + " does not go with --info";
    return {};
}

}  // namespace

std::optional<double> ParseTime(const std::string& text) {
    const std::size_t colon = text.find(':');
    // Without a colon the text is plain seconds, "90" or "1.5".
    if (colon == std::string::npos) return ParseSeconds(text);
    const std::optional<long> minutes = ParseInteger(text.substr(0, colon), 0, 100000);
    const std::string rest = text.substr(colon + 1);
    const std::optional<double> seconds = ParseSeconds(rest);
    // "1:5" is not a time; "1:05" and "1:05.5" are.
    if (!minutes || !seconds || *seconds >= 60 || rest.size() < 2 || rest[1] == '.') return std::nullopt;
    return *minutes * 60.0 + *seconds;
}

ParsedCommandLine ParseOptions(int argc, char** argv) {
    // argv[0] is skipped; with argc 0 the list is empty, and Conflict later reports that no module
    // was given.
    const Args args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    Parser parser;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view argument = args[i];
        // After "--", every argument, "--" included, is an input.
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
    // Done after Conflict, so the --raw and --format check above compares the value --format
    // itself gave.
    if (parser.seenRaw) parser.options.format = OutputFormat::raw;
    return {parser.options, {}};
}

}  // namespace modplay
