// Rendering speed: one block of sound per iteration, the load left out.
#include <benchmark/benchmark.h>

#include "benchmarks.h"
#include "mix/mixer.h"
#include "modplayer.h"
#include "mix/render.h"

namespace bench {
namespace {

constexpr double kBlockSeconds = double(modplayer::kBlockFrames) / 48000.0;

bool Start(const ModuleFile& module) {
    return ModRenderStart(module.bytes.data(), static_cast<uint32_t>(module.bytes.size()), mfMemory) == 1;
}

void RenderBlocks(benchmark::State& state, const ModuleFile& module) {
    if (!Start(module)) {
        state.SkipWithError("the module does not load");
        return;
    }
    for (auto _ : state) {
        const uint32_t frames = modplayer::RenderBlock();
        // A song that stops by itself starts over, so that every timed block
        // holds sound. The block in which it ends is the first one short of
        // sound, and every later one is too.
        if (frames < modplayer::kBlockFrames) {
            state.PauseTiming();
            Start(module);
            state.ResumeTiming();
        }
    }
    ModStop();
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) * kBlockSeconds,
                                                      benchmark::Counter::kIsRate);
}

}  // namespace

void RegisterRenderBenchmarks(const std::vector<ModuleFile>& modules) {
    for (const ModuleFile& module : modules)
        benchmark::RegisterBenchmark(("BM_RenderBlock/" + module.name).c_str(), RenderBlocks, module);
}

}  // namespace bench
