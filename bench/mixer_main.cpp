// The mixer's benchmark program: the demo tune and whatever corpus is
// unpacked.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "mixer_benchmarks.h"
#include "module_files.h"

int main(int argc, char** argv) {
    using namespace bench;
    const ModuleFile tune = DemoTune();
    // DemoTune reports an unreadable file as empty bytes, so the program exits with 1 instead of
    // benchmarking nothing.
    if (tune.bytes.empty()) {
        std::fprintf(stderr, "mixer_bench: cannot read %s\n", MODPLAYER_DEMO_TUNE);
        return 1;
    }
    std::vector<ModuleFile> modules{tune};
    // Corpus modules are moved in after the demo tune, which stays first.
    for (ModuleFile& module : CorpusModules()) modules.push_back(std::move(module));
    RegisterMixerBenchmarks(modules);

    // Benchmarks are registered before Initialize parses the flags, so a filter given on the
    // command line can select among them.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
