#include <cstdio>

#include "commands.h"
#include "modplayer.h"
#include "output/module_info.h"
#include "playlist.h"
#include "song_timeline.h"
#include "status_line.h"
#include "xm_names.h"

namespace modplay {

namespace {

// Seconds with three decimals, rounded to the nearest millisecond.
void PrintDuration(uint64_t frames) {
    const uint64_t ms = (frames * 1000 + kFramesPerSecond / 2) / kFramesPerSecond;
    std::printf("duration: %llu.%03llu\n", static_cast<unsigned long long>(ms / 1000),
                static_cast<unsigned long long>(ms % 1000));
}

void PrintNames(const XmNames& names) {
    for (std::size_t i = 0; i < names.instruments.size(); ++i) {
        const InstrumentNames& instrument = names.instruments[i];
        std::printf("instrument %zu: %s\n", i + 1, PrintableText(instrument.name).c_str());
        for (std::size_t s = 0; s < instrument.samples.size(); ++s)
            std::printf("  sample %zu: %s\n", s + 1, PrintableText(instrument.samples[s]).c_str());
    }
}

int PrintInfo(const std::string& path) {
    modplayer::ModuleInfo info{};
    SongTimeline timeline;
    std::vector<uint8_t> bytes;
    if (!modplayer::ReadModuleInfo(path.c_str(), 0, mfFile, kOnePassLimitFrames, info) ||
        !MeasureSong(path, kOnePassLimitFrames, timeline))
        return ReportModuleFailure(path);
    if (!ReadWholeFile(path, bytes)) {
        ReportError(path, "cannot read");
        return kExitModuleFailed;
    }
    const XmNames names = ReadXmNames(bytes);
    std::printf("file: %s\n", PrintableText(path).c_str());
    std::printf("size: %zu bytes\n", bytes.size());
    std::printf("title: %s\n", PrintableText(std::string(info.title)).c_str());
    std::printf("tracker: %s\n", PrintableText(names.tracker).c_str());
    std::printf("channels: %u\n", info.channels);
    std::printf("patterns: %u\n", info.patterns);
    std::printf("instruments: %u\n", info.instruments);
    std::printf("samples: %u\n", names.sampleCount);
    std::printf("length: %u\n", info.length);
    std::printf("restart: %u\n", info.restart);
    std::printf("speed: %u\n", info.speed);
    std::printf("bpm: %u\n", info.bpm);
    std::printf("frequencies: %s\n", info.linearFrequencies ? "linear" : "amiga");
    if (timeline.ends) {
        PrintDuration(info.onePassFrames);
        std::printf("loops forever: no\n");
    } else {
        std::printf("duration: none, the song does not end\n");
        std::printf("loops forever: yes, a pattern loop repeats for ever\n");
    }
    PrintNames(names);
    return kExitOk;
}

}  // namespace

int RunInfo(const Options& options) {
    int status = kExitOk;
    bool first = true;
    std::vector<std::string> emptyFolders;
    const std::vector<std::string> files = ExpandInputs(options.inputs, &emptyFolders);
    for (const std::string& folder : emptyFolders) {
        ReportError(folder, "no XM modules in this folder");
        status = kExitModuleFailed;
    }
    for (const std::string& path : files) {
        if (!first) std::printf("\n");
        first = false;
        if (PrintInfo(path) != kExitOk) status = kExitModuleFailed;
    }
    return status;
}

}  // namespace modplay
