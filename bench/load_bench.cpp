// Loading speed: the whole song model built from the module's bytes and
// released again.
#include <benchmark/benchmark.h>

#include <memory>

#include "benchmarks.h"
#include "modplayer.h"

namespace bench {
namespace {

// Deleter that lets the unique_ptr release the player through ModPlayerDestroy instead of delete.
struct DestroyPlayer {
    void operator()(ModPlayer* player) const { ModPlayerDestroy(player); }
};

void LoadModule(benchmark::State& state, const ModuleFile& module) {
    // One player with no settings is created outside the timed loop and reused, so each iteration
    // times only ModPlayerLoad on bytes already in memory.
    std::unique_ptr<ModPlayer, DestroyPlayer> player(ModPlayerCreate(nullptr));
    const auto length = static_cast<uint32_t>(module.bytes.size());
    for (auto _ : state) {
        // A failed load marks the benchmark skipped and leaves the loop at once rather than timing
        // failures.
        if (ModPlayerLoad(player.get(), module.bytes.data(), length, mfMemory) != MOD_OK) {
            state.SkipWithError("the module does not load");
            break;
        }
    }
    // Throughput is module size times iterations: 100 iterations of a 40000-byte module report
    // 4,000,000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}

}  // namespace

void RegisterLoadBenchmarks(const std::vector<ModuleFile>& modules) {
    for (const ModuleFile& module : modules)
        benchmark::RegisterBenchmark(("BM_LoadModule/" + module.name).c_str(), LoadModule, module);
}

}  // namespace bench
