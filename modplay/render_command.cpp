// Rendering modules to sound files: one file, standard output, or a folder
// that gets a file per module.
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <memory>

#include "commands.h"
#include "modplayer.h"
#include "module_source.h"
#include "output_path.h"
#include "playlist.h"
#include "sound_file.h"

namespace modplay {

namespace {

constexpr size_t kBlockFrames = 1024;
// A pass that never returns to a row it played (possible only with odd
// pattern loops) is cut here rather than rendered for ever.
constexpr uint64_t kLongestPassSeconds = 3600;

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != stdout) std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct RenderJob {
    std::string module;
    std::string output;
    SoundFormat format;
};

bool IsTerminal(int fd) {
#ifdef _WIN32
    return _isatty(fd) != 0;
#else
    return isatty(fd) != 0;
#endif
}

// One pass unless a length is asked for; --no-loop bounds that length by
// one pass as well.
bool OnePass(const Options& options) { return !options.seconds || options.noLoop; }

// The frames one pass holds from where the player stands, counted by
// rendering them on a player of its own: after --start nothing else knows.
uint64_t CountFramesToEnd(const Options& options, const std::string& module, uint64_t limit) {
    int error = MOD_OK;
    const Player probe = LoadPlayer(SettingsOf(options, 0), module, error);
    if (!probe || !GoToStart(probe.get(), options, module)) return 0;
    int16_t frames[kBlockFrames * 2];
    uint64_t counted = 0;
    while (counted < limit) {
        const size_t got = ModPlayerRead(probe.get(), frames, kBlockFrames);
        counted += got;
        if (got < kBlockFrames) break;
    }
    return std::min(counted, limit);
}

// The frames of one pass from where the render begins, at most the limit;
// `endless` tells whether the song ends at all.
uint64_t OnePassFrames(const Options& options, const RenderJob& job, ModPlayer* player, bool& endless) {
    const uint64_t limit = kLongestPassSeconds * options.sampleRate;
    const int64_t pass = ModPlayerDurationFrames(player);
    endless = pass < 0;
    if (options.startOrder) return CountFramesToEnd(options, job.module, limit);
    if (endless) return limit;
    const uint64_t skipped = options.seekMs ? static_cast<uint64_t>(*options.seekMs) * options.sampleRate / 1000 : 0;
    return static_cast<uint64_t>(pass) > skipped ? static_cast<uint64_t>(pass) - skipped : 0;
}

// The frames the render will hold: the length asked for, or one pass, or
// the shorter of the two with --no-loop.
uint64_t PlannedFrames(const Options& options, uint64_t onePass) {
    if (!options.seconds) return onePass;
    const auto asked = static_cast<uint64_t>(*options.seconds * options.sampleRate + 0.5);
    return options.noLoop ? std::min(asked, onePass) : asked;
}

void WritePosition(std::FILE* positions, ModPlayer* player, uint64_t block) {
    ModStatus status;
    ModPlayerGetStatus(player, &status);
    std::fprintf(positions, "%llu %u %u\n", static_cast<unsigned long long>(block), status.order, status.row);
}

// Reads block after block until the planned frames are written or the
// song ends; an output that must have the planned length gets silence for
// any frames the song falls short.
void RenderFrames(ModPlayer* player, uint64_t planned, SoundFile& sound, std::FILE* positions) {
    int16_t frames[kBlockFrames * 2];
    uint64_t left = planned;
    for (uint64_t block = 0; left > 0; ++block) {
        const size_t asked = static_cast<size_t>(std::min<uint64_t>(left, kBlockFrames));
        const size_t got = ModPlayerRead(player, frames, asked);
        if (got == 0) break;
        sound.Write(frames, static_cast<uint32_t>(got));
        if (positions != nullptr) WritePosition(positions, player, block);
        left -= got;
        if (got < asked) break;
    }
    const int16_t silence[kBlockFrames * 2] = {};
    while (sound.NeedsPlannedLength() && left > 0) {
        const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(left, kBlockFrames));
        sound.Write(silence, count);
        left -= count;
    }
}

bool OpenPositions(const Options& options, File& positions) {
    if (options.positionsPath.empty()) return true;
    positions.reset(options.positionsPath == "-" ? stdout : std::fopen(options.positionsPath.c_str(), "w"));
    if (!positions) ReportError(options.positionsPath, "cannot create");
    return positions != nullptr;
}

int Render(const Options& options, const RenderJob& job) {
    int error = MOD_OK;
    const Player player = LoadPlayer(SettingsOf(options, OnePass(options) ? 0 : -1), job.module, error);
    if (!player) return ReportModuleFailure(job.module, error);
    if (!GoToStart(player.get(), options, job.module)) return kExitModuleFailed;
    bool endless = false;
    const uint64_t onePass = OnePassFrames(options, job, player.get(), endless);
    if (endless && !options.seconds)
        ReportError(ModuleName(job.module),
                    "the song does not end; rendering its first hour (--seconds sets a length)");
    const uint64_t planned = PlannedFrames(options, onePass);
    File positions;
    SoundFile sound;
    std::string problem;
    if (!OpenPositions(options, positions)) return kExitModuleFailed;
    const SoundShape shape{options.sampleRate, static_cast<uint16_t>(options.mono ? 1 : 2)};
    if (!sound.Open(job.output, job.format, shape, planned, problem)) {
        ReportError(job.output, problem);
        return kExitModuleFailed;
    }
    RenderFrames(player.get(), planned, sound, positions.get());
    int status = kExitOk;
    if (!sound.Finish()) {
        ReportError(job.output, "cannot write");
        status = kExitModuleFailed;
    }
    if (positions && (std::fflush(positions.get()) != 0 || std::ferror(positions.get()))) {
        ReportError(options.positionsPath, "cannot write");
        status = kExitModuleFailed;
    }
    return status;
}

// Every refusal is said before anything is written.
bool MayWrite(const Options& options, const RenderJob& job) {
    for (const std::string& output : {job.output, options.positionsPath}) {
        if (output.empty()) continue;
        const std::string refusal = RefusalToWrite(output, job.module, options.force);
        if (!refusal.empty()) {
            ReportError(output, refusal);
            return false;
        }
    }
    return true;
}

std::optional<SoundFormat> Chosen(OutputFormat format) {
    switch (format) {
        case OutputFormat::wav: return SoundFormat::wav;
        case OutputFormat::flac: return SoundFormat::flac;
        case OutputFormat::ogg: return SoundFormat::ogg;
        case OutputFormat::raw: return SoundFormat::raw;
        default: return std::nullopt;
    }
}

// The format of a single output: --format (or --raw) where given, else
// the extension; empty with `problem` set when they disagree or the
// extension names none.
std::optional<SoundFormat> FormatOfOutput(const Options& options, std::string& problem) {
    const std::string& path = options.outputPath;
    const std::optional<SoundFormat> chosen = Chosen(options.format);
    const std::optional<SoundFormat> named = FormatOf(path);
    if (chosen && named && HasExtension(path) && *named != *chosen)
        problem = path + " has the extension of another format than --format " + (ExtensionOf(*chosen) + 1);
    else if (!chosen && !named)
        problem = "cannot tell the format of " + path + " from its extension (.wav, .flac, .ogg, or --format)";
    if (!problem.empty()) return std::nullopt;
    return chosen ? *chosen : named.value_or(SoundFormat::wav);
}

// What must be refused before anything is rendered; the exit status, or
// -1 when all is well.
int RefuseOutputs(const Options& options, const std::vector<std::string>& modules, bool intoFolder) {
    if (options.outputPath == "-" && IsTerminal(1)) {
        ReportError("-",
                    "standard output is a terminal; sound is not written to it (redirect it: > FILE or | PROGRAM)");
        return kExitModuleFailed;
    }
    if (options.outputPath == "-" && options.positionsPath == "-")
        return ReportUsageError("--render - and --positions - cannot both write to standard output");
    if (!intoFolder && modules.size() > 1) return ReportUsageError("several modules need a folder to render into");
    if (modules.size() > 1 && !options.positionsPath.empty())
        return ReportUsageError("--positions takes a single module");
    return -1;
}

}  // namespace

int RunRender(const Options& options) {
    std::vector<std::string> emptyFolders;
    const std::vector<std::string> modules = ExpandInputs(options.inputs, &emptyFolders);
    for (const std::string& folder : emptyFolders) ReportError(folder, "no XM modules in this folder");
    std::string problem;
    const bool intoFolder = RenderIntoFolder(options.outputPath, problem);
    if (!problem.empty()) {
        ReportError(options.outputPath, problem);
        return kExitModuleFailed;
    }
    if (!intoFolder)
        for (const std::string& module : modules)
            if (!MayWrite(options, {module, options.outputPath, SoundFormat::wav})) return kExitModuleFailed;
    const std::optional<SoundFormat> single = intoFolder ? Chosen(options.format) : FormatOfOutput(options, problem);
    if (!problem.empty()) return ReportUsageError(problem);
    if (const int refused = RefuseOutputs(options, modules, intoFolder); refused >= 0) return refused;
    const SoundFormat format = single.value_or(SoundFormat::wav);
    FolderOutputs outputs(options.outputPath);
    int status = emptyFolders.empty() ? kExitOk : kExitModuleFailed;
    for (const std::string& module : modules) {
        const std::string output = intoFolder ? outputs.Next(module, ExtensionOf(format)) : options.outputPath;
        const RenderJob job{module, output, format};
        if (!MayWrite(options, job) || Render(options, job) != kExitOk) status = kExitModuleFailed;
    }
    return status;
}

}  // namespace modplay
