// Rendering modules to sound files: one file, standard output, or a folder
// that gets a file per module.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "commands.h"
#include "modplayer.h"
#include "output/offline.h"
#include "output_path.h"
#include "playlist.h"
#include "song_timeline.h"
#include "sound_file.h"

namespace modplay {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct RenderJob {
    std::string module;
    std::string output;
    SoundFormat format;
};

// One pass unless a length is asked for; --no-loop bounds that length by
// one pass as well.
bool OnePass(const Options& options) { return !options.seconds || options.noLoop; }

// The frames the render will hold: the length asked for, or one pass, or
// the shorter of the two with --no-loop.
uint64_t PlannedFrames(const Options& options, const SongTimeline& timeline) {
    if (!options.seconds) return timeline.frames;
    const auto asked = static_cast<uint64_t>(*options.seconds * kFramesPerSecond + 0.5);
    return options.noLoop ? std::min(asked, timeline.frames) : asked;
}

void WritePosition(std::FILE* positions, uint64_t block) {
    const uint32_t position = ModGetPosition();
    std::fprintf(positions, "%llu %u %u\n", static_cast<unsigned long long>(block), position >> 16, position & 0xFFFF);
}

// Renders block after block until the planned frames are written or the
// song ends; an output that must have the planned length gets silence for
// any frames the song falls short.
void RenderFrames(uint64_t planned, SoundFile& sound, std::FILE* positions) {
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    uint64_t left = planned;
    for (uint64_t block = 0; left > 0; ++block) {
        const uint32_t songFrames = ModRenderBlock(frames);
        const uint32_t kept = static_cast<uint32_t>(std::min<uint64_t>(songFrames, left));
        if (kept == 0) break;
        sound.Write(frames, kept);
        if (positions != nullptr) WritePosition(positions, block);
        left -= kept;
        if (songFrames < MOD_BLOCK_FRAMES) break;
    }
    const int16_t silence[MOD_BLOCK_FRAMES * 2] = {};
    while (sound.NeedsPlannedLength() && left > 0) {
        const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(left, MOD_BLOCK_FRAMES));
        sound.Write(silence, count);
        left -= count;
    }
}

bool OpenPositions(const Options& options, File& positions) {
    if (options.positionsPath.empty()) return true;
    positions.reset(std::fopen(options.positionsPath.c_str(), "w"));
    if (!positions) ReportError(options.positionsPath, "cannot create");
    return positions != nullptr;
}

int Render(const Options& options, const RenderJob& job) {
    SongTimeline timeline;
    if (!MeasureSong(job.module, kOnePassLimitFrames, timeline)) return ReportModuleFailure(job.module);
    if (!timeline.ends && !options.seconds)
        ReportError(job.module, "the song does not end; rendering its first hour (--seconds sets a length)");
    const uint64_t planned = PlannedFrames(options, timeline);
    const uint32_t flags = mfFile | (OnePass(options) ? mfNoLoop : 0);
    if (!ModRenderStart(job.module.c_str(), 0, flags)) return ReportModuleFailure(job.module);
    modplayer::EndRenderAfterOnePass(OnePass(options));
    File positions;
    SoundFile sound;
    std::string error;
    if (!OpenPositions(options, positions)) {
        ModStop();
        return kExitModuleFailed;
    }
    if (!sound.Open(job.output, job.format, planned, error)) {
        ReportError(job.output, error);
        ModStop();
        return kExitModuleFailed;
    }
    RenderFrames(planned, sound, positions.get());
    ModStop();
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

}  // namespace

int RunRender(const Options& options) {
    std::vector<std::string> emptyFolders;
    const std::vector<std::string> modules = ExpandInputs(options.inputs, &emptyFolders);
    for (const std::string& folder : emptyFolders) ReportError(folder, "no XM modules in this folder");
    const bool intoFolder = options.outputPath != "-" && IsFolder(options.outputPath);
    if (!intoFolder)
        for (const std::string& module : modules)
            if (!MayWrite(options, {module, options.outputPath, SoundFormat::wav})) return kExitModuleFailed;
    const std::optional<SoundFormat> named = options.raw ? SoundFormat::raw : FormatOf(options.outputPath);
    if (!intoFolder && !named)
        return ReportUsageError("cannot tell the format of " + options.outputPath +
                                " from its extension (.wav, .flac, .ogg, or --raw)");
    if (!intoFolder && modules.size() > 1) return ReportUsageError("several modules need a folder to render into");
    if (modules.size() > 1 && !options.positionsPath.empty())
        return ReportUsageError("--positions takes a single module");
    const SoundFormat format = options.raw ? SoundFormat::raw : intoFolder ? SoundFormat::wav : *named;
    int status = emptyFolders.empty() ? kExitOk : kExitModuleFailed;
    for (const std::string& module : modules) {
        const std::string output = intoFolder ? OutputInFolder(options.outputPath, module, ExtensionOf(format))
                                              : options.outputPath;
        const RenderJob job{module, output, format};
        if (!MayWrite(options, job) || Render(options, job) != kExitOk) status = kExitModuleFailed;
    }
    return status;
}

}  // namespace modplay
