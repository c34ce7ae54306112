// The benchmark program: the demo tune and whatever corpus is unpacked.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "benchmarks.h"
#include "module_files.h"
#include "seed_modules.h"

int main(int argc, char** argv) {
    using namespace bench;
    const ModuleFile tune = DemoTune();
    if (tune.bytes.empty()) {
        std::fprintf(stderr, "modplayer_bench: cannot read %s\n", MODPLAYER_DEMO_TUNE);
        return 1;
    }
    std::vector<ModuleFile> rendered{tune};
    for (ModuleFile& module : CorpusModules()) rendered.push_back(std::move(module));

    // The costliest module there can be bounds the time of any second of
    // sound; it is rendered beside the real ones.
    std::vector<ModuleFile> bounded = rendered;
    bounded.push_back({"worst-case", xmw::WriteXm(fuzzing::WorstCaseModule())});

    RegisterRenderBenchmarks(bounded);
    RegisterLoadBenchmarks(rendered);
    RegisterDemoFrameBenchmark();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
