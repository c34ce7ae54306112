#include <cstdio>

#include "commands.h"
#include "modplayer.h"
#include "output/module_info.h"

namespace modplay {

namespace {

// Seconds with three decimals, rounded to the nearest millisecond.
void PrintDuration(uint64_t frames) {
    const uint64_t ms = (frames * 1000 + kFramesPerSecond / 2) / kFramesPerSecond;
    std::printf("duration: %llu.%03llu\n", static_cast<unsigned long long>(ms / 1000),
                static_cast<unsigned long long>(ms % 1000));
}

}  // namespace

int RunInfo(const Options& options) {
    modplayer::ModuleInfo info{};
    if (!modplayer::ReadModuleInfo(options.module.c_str(), 0, mfFile, kOnePassLimitFrames, info))
        return ReportModuleFailure(options.module);
    std::printf("title: %s\n", info.title);
    std::printf("channels: %u\n", info.channels);
    std::printf("patterns: %u\n", info.patterns);
    std::printf("instruments: %u\n", info.instruments);
    std::printf("length: %u\n", info.length);
    std::printf("restart: %u\n", info.restart);
    std::printf("speed: %u\n", info.speed);
    std::printf("bpm: %u\n", info.bpm);
    std::printf("frequencies: %s\n", info.linearFrequencies ? "linear" : "amiga");
    PrintDuration(info.onePassFrames);
    return kExitOk;
}

}  // namespace modplay
