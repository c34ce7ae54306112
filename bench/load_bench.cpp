// Loading speed: the whole song model built from the module's bytes and
// released again.
#include <benchmark/benchmark.h>

#include "benchmarks.h"
#include "load/loader.h"
#include "modplayer.h"

namespace bench {
namespace {

void LoadModule(benchmark::State& state, const ModuleFile& module) {
    ModStop();
    const auto length = static_cast<uint32_t>(module.bytes.size());
    for (auto _ : state) {
        if (!modplayer::LoadSong(module.bytes.data(), length, mfMemory)) {
            state.SkipWithError("the module does not load");
            break;
        }
        modplayer::ReleaseSong();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}

}  // namespace

void RegisterLoadBenchmarks(const std::vector<ModuleFile>& modules) {
    for (const ModuleFile& module : modules)
        benchmark::RegisterBenchmark(("BM_LoadModule/" + module.name).c_str(), LoadModule, module);
}

}  // namespace bench
