// Rendering speed beside two other module players, in one run: the demo tune
// and every corpus module, rendered for the same number of frames by this
// player, libxmp and libopenmpt, several times each, and the median CPU time
// of the render loop turned into x realtime (seconds of sound per second of
// CPU). Usage:
//
//   peer_bench [--seconds N] [--repetitions N] [NAME...]
//
// NAME picks the modules whose name contains it. The players take turns
// within each repetition, so that a busy spell on a shared machine falls on
// all three rather than on one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "module_files.h"
#include "peer_players.h"

namespace bench {
namespace {

constexpr double kRate = 48000;
constexpr uint64_t kChunkFrames = 1024;

struct Options {
    double seconds = 60;
    int repetitions = 5;
    std::vector<std::string> names;
};

struct PlayerResult {
    double xRealtime = 0;   // median over the repetitions; 0 when it did not load
    uint64_t frames = 0;    // frames of the median run
    double cpuSeconds = 0;  // CPU time of the median run
};

struct Row {
    std::string name;
    PlayerResult ours, xmp, openmpt;
};

using Renderer = TimedRender (*)(const std::vector<uint8_t>&, uint64_t);

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            options.seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--repetitions") == 0 && hasValue) {
            options.repetitions = std::atoi(argv[++i]);
        } else if (argv[i][0] == '-') {
            return false;
        } else {
            options.names.push_back(argv[i]);
        }
    }
    return options.seconds > 0 && options.repetitions > 0;
}

bool Picked(const Options& options, const std::string& name) {
    if (options.names.empty()) return true;
    return std::any_of(options.names.begin(), options.names.end(),
                       [&](const std::string& part) { return name.find(part) != std::string::npos; });
}

double XRealtime(const TimedRender& run) {
    return run.cpuSeconds > 0 ? double(run.frames) / kRate / run.cpuSeconds : 0;
}

PlayerResult Median(std::vector<TimedRender> runs) {
    if (runs.empty() || !runs.front().loaded) return {};
    std::sort(runs.begin(), runs.end(),
              [](const TimedRender& a, const TimedRender& b) { return XRealtime(a) < XRealtime(b); });
    const TimedRender& middle = runs[runs.size() / 2];
    return {XRealtime(middle), middle.frames, middle.cpuSeconds};
}

Row Measure(const ModuleFile& module, uint64_t frames, int repetitions) {
    const Renderer renderers[3] = {RenderOurs, RenderXmp, RenderOpenmpt};
    std::vector<TimedRender> runs[3];
    for (int r = 0; r < repetitions; ++r)
        for (int p = 0; p < 3; ++p) runs[p].push_back(renderers[p](module.bytes, frames));
    return {module.name, Median(runs[0]), Median(runs[1]), Median(runs[2])};
}

std::string Ratio(double ours, double peer) {
    if (ours <= 0 || peer <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ours / peer);
    return text;
}

std::string Verdict(const Row& row) {
    const double fasterPeer = std::max(row.xmp.xRealtime, row.openmpt.xRealtime);
    if (row.ours.xRealtime <= 0 || fasterPeer <= 0) return "-";
    return row.ours.xRealtime >= 2 * fasterPeer ? "yes" : "no";
}

// A player that stopped before the frames asked for is marked with '*'.
std::string Cell(const PlayerResult& result, uint64_t frames) {
    if (result.xRealtime <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%s", result.xRealtime, result.frames < frames ? "*" : "");
    return text;
}

void PrintRow(const Row& row, uint64_t frames) {
    std::printf("%-28s %10s %10s %10s %9s %9s %6s\n", row.name.c_str(), Cell(row.ours, frames).c_str(),
                Cell(row.xmp, frames).c_str(), Cell(row.openmpt, frames).c_str(),
                Ratio(row.ours.xRealtime, row.xmp.xRealtime).c_str(),
                Ratio(row.ours.xRealtime, row.openmpt.xRealtime).c_str(), Verdict(row).c_str());
    std::fflush(stdout);
}

// All modules together: the sound of the median runs over their CPU time.
PlayerResult Total(const std::vector<Row>& rows, PlayerResult Row::*player) {
    uint64_t frames = 0;
    double cpuSeconds = 0;
    for (const Row& row : rows) {
        frames += (row.*player).frames;
        cpuSeconds += (row.*player).cpuSeconds;
    }
    return {cpuSeconds > 0 ? double(frames) / kRate / cpuSeconds : 0, frames, cpuSeconds};
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: peer_bench [--seconds N] [--repetitions N] [NAME...]\n");
        return 2;
    }
    std::vector<ModuleFile> modules{DemoTune()};
    for (ModuleFile& module : CorpusModules()) modules.push_back(std::move(module));

    // Whole blocks, so every player renders exactly the same frames.
    const uint64_t frames = (uint64_t(options.seconds * kRate) + kChunkFrames - 1) / kChunkFrames * kChunkFrames;
    std::printf(
        "x realtime = seconds of sound per second of thread CPU time; median of %d runs of %.1f s\n"
        "(48000 Hz, stereo 16-bit, linear interpolation, looping; loading not timed).\n"
        "* = the player stopped early. The machine may be shared: figures are noisy.\n\n",
        options.repetitions, double(frames) / kRate);
    std::printf("%-28s %10s %10s %10s %9s %9s %6s\n", "module", "ours", "libxmp", "libopenmpt", "ours/xmp", "ours/mpt",
                ">=2x");
    std::vector<Row> rows;
    for (const ModuleFile& module : modules) {
        if (!Picked(options, module.name)) continue;
        if (module.bytes.empty()) {
            std::fprintf(stderr, "peer_bench: cannot read %s\n", module.name.c_str());
            continue;
        }
        rows.push_back(Measure(module, frames, options.repetitions));
        PrintRow(rows.back(), frames);
    }
    if (rows.size() > 1) {
        Row total{"(all modules)", Total(rows, &Row::ours), Total(rows, &Row::xmp), Total(rows, &Row::openmpt)};
        PrintRow(total, 0);
    }
    return 0;
}
