#include <cstdio>
#include <memory>

#include "commands.h"
#include "modplayer.h"
#include "output/offline.h"
#include "wav_writer.h"

namespace modplay {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// One pass unless a length is asked for; --no-loop bounds that length by
// one pass as well.
bool OnePass(const Options& options) { return !options.seconds || options.noLoop; }

uint64_t FrameBudget(const Options& options) {
    if (!options.seconds) return kOnePassLimitFrames;
    return static_cast<uint64_t>(*options.seconds * kFramesPerSecond + 0.5);
}

void WritePosition(std::FILE* positions, uint64_t block) {
    const uint32_t position = ModGetPosition();
    std::fprintf(positions, "%llu %u %u\n", static_cast<unsigned long long>(block), position >> 16,
                 position & 0xFFFF);
}

// Renders block after block until the song ends or the budget is spent.
void RenderFrames(const Options& options, WavWriter& wav, std::FILE* positions) {
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    uint64_t left = FrameBudget(options);
    for (uint64_t block = 0; left > 0; ++block) {
        const uint32_t songFrames = ModRenderBlock(frames);
        const uint32_t kept = songFrames < left ? songFrames : static_cast<uint32_t>(left);
        if (kept == 0) break;
        wav.Write(frames, kept);
        if (positions != nullptr) WritePosition(positions, block);
        left -= kept;
        if (songFrames < MOD_BLOCK_FRAMES) break;
    }
}

}  // namespace

int RunRender(const Options& options) {
    const uint32_t flags = mfFile | (OnePass(options) ? mfNoLoop : 0);
    if (!ModRenderStart(options.module.c_str(), 0, flags)) return ReportModuleFailure(options.module);
    modplayer::EndRenderAfterOnePass(OnePass(options));
    File positions;
    if (!options.positionsPath.empty()) {
        positions.reset(std::fopen(options.positionsPath.c_str(), "w"));
        if (!positions) {
            ReportError(options.positionsPath, "cannot create");
            ModStop();
            return kExitModuleFailed;
        }
    }
    WavWriter wav;
    if (!wav.Open(options.wavPath)) {
        ReportError(options.wavPath, "cannot create");
        ModStop();
        return kExitModuleFailed;
    }
    RenderFrames(options, wav, positions.get());
    ModStop();
    const bool written = wav.Finish() && (!positions || std::fflush(positions.get()) == 0);
    if (!written) {
        ReportError(options.wavPath, "cannot write");
        return kExitModuleFailed;
    }
    return kExitOk;
}

}  // namespace modplay
