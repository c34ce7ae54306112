// Registration of each group of benchmarks; main calls them before running.
#pragma once

#include <vector>

#include "module_files.h"

namespace bench {

// BM_RenderBlock/<module> for each module.
void RegisterRenderBenchmarks(const std::vector<ModuleFile>& modules);
// BM_MixVoices/settled, /ramping, and /<module> for each module: time per
// active voice-frame.
void RegisterMixerBenchmarks(const std::vector<ModuleFile>& modules);
// BM_LoadModule/<module> for each module.
void RegisterLoadBenchmarks(const std::vector<ModuleFile>& modules);
// BM_DemoFrame.
void RegisterDemoFrameBenchmark();

}  // namespace bench
