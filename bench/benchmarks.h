// Registration of each group of benchmarks; main calls them before running.
// They use the player's public interface alone.
#pragma once

#include <vector>

#include "module_files.h"

namespace bench {

// BM_RenderBlock/<module> for each module, and BM_Render/<module>/<setting>
// at other rates and interpolations for the demo tune.
void RegisterRenderBenchmarks(const std::vector<ModuleFile>& modules);
// BM_LoadModule/<module> for each module.
void RegisterLoadBenchmarks(const std::vector<ModuleFile>& modules);
// BM_DemoFrame.
void RegisterDemoFrameBenchmark();

}  // namespace bench
