// Rendering speed: one block of sound per iteration, the load left out.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "benchmarks.h"
#include "modplayer.h"

namespace bench {
namespace {

// Each timed iteration renders this many stereo frames, so the interleaved buffer below holds two
// int16 samples per frame.
constexpr size_t kBlockFrames = 1024;

// Lets the unique_ptr give the player back through ModPlayerDestroy on every return path, the
// failed load in Start included.
struct DestroyPlayer {
    void operator()(ModPlayer* player) const { ModPlayerDestroy(player); }
};
using PlayerPtr = std::unique_ptr<ModPlayer, DestroyPlayer>;

// A player with `settings` that loops the song for ever, as the demo plays
// it, so that every timed block holds sound.
PlayerPtr Start(const ModuleFile& module, ModSettings settings) {
    // Set here over whatever the caller passed, so every variant below loops as well.
    settings.repeatCount = -1;
    PlayerPtr player(ModPlayerCreate(&settings));
    if (!player) return nullptr;
    // The byte count is narrowed to the 32-bit length that ModPlayerLoad takes.
    const auto length = static_cast<uint32_t>(module.bytes.size());
    if (ModPlayerLoad(player.get(), module.bytes.data(), length, mfMemory) != MOD_OK) return nullptr;
    return player;
}

void RenderBlocks(benchmark::State& state, const ModuleFile& module, ModSettings settings) {
    PlayerPtr player = Start(module, settings);
    // A module that fails to create or load is reported as an error and runs no iterations.
    if (!player) {
        state.SkipWithError("the module does not load");
        return;
    }
    int16_t frames[2 * kBlockFrames];
    for (auto _ : state) {
        // A song that stops by itself (the order list ends on a jump to
        // nowhere) starts over.
        if (ModPlayerRead(player.get(), frames, kBlockFrames) < kBlockFrames) {
            // The seek back to the start is left out of the timing; the short block still counts
            // as one iteration.
            state.PauseTiming();
            ModPlayerSeekTime(player.get(), 0);
            state.ResumeTiming();
        }
        // Keeps the rendered buffer observable, so the compiler cannot drop the render as dead
        // work.
        benchmark::DoNotOptimize(frames);
    }
    // Sound time per block, e.g. 1024 / 48000 ≈ 0.0213 s; kIsRate divides the total by elapsed
    // time, so 10000 blocks in 0.5 s reads as about 427 times real time.
    const double blockSeconds = double(kBlockFrames) / settings.sampleRate;
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) * blockSeconds,
                                                      benchmark::Counter::kIsRate);
}

ModSettings Defaults() {
    ModSettings settings;
    ModSettingsInit(&settings);
    return settings;
}

ModSettings WithRateAndInterpolation(uint32_t rate, int32_t interpolation) {
    ModSettings settings = Defaults();
    settings.sampleRate = rate;
    settings.interpolation = interpolation;
    return settings;
}

}  // namespace

void RegisterRenderBenchmarks(const std::vector<ModuleFile>& modules) {
    // One benchmark per module, at the player's default settings.
    for (const ModuleFile& module : modules)
        benchmark::RegisterBenchmark(("BM_RenderBlock/" + module.name).c_str(), RenderBlocks, module, Defaults());
    // The variants below need a module to run on; with none, only the per-module loop (also empty)
    // has run.
    if (modules.empty()) return;
    const ModuleFile& tune = modules.front();
    // Each variant fixes both rate and interpolation, so it differs from the others in one
    // setting: two rates at linear, and two interpolations at 48000 Hz.
    const struct {
        const char* name;
        ModSettings settings;
    } variants[] = {
        {"44100", WithRateAndInterpolation(44100, MOD_INTERP_LINEAR)},
        {"96000", WithRateAndInterpolation(96000, MOD_INTERP_LINEAR)},
        {"nearest", WithRateAndInterpolation(48000, MOD_INTERP_NEAREST)},
        {"cubic", WithRateAndInterpolation(48000, MOD_INTERP_CUBIC)},
    };
    for (const auto& variant : variants)
        benchmark::RegisterBenchmark(("BM_Render/" + tune.name + "/" + variant.name).c_str(), RenderBlocks, tune,
                                     variant.settings);
}

}  // namespace bench
