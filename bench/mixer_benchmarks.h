// The mixer's benchmarks, a program of their own (mixer_bench): they call
// the mixer directly.
#pragma once

#include <vector>

#include "module_files.h"

namespace bench {

// BM_MixVoices/settled, /ramping, /settled-cubic, /settled-nearest, and
// /<module> for each module: time per active voice-frame.
void RegisterMixerBenchmarks(const std::vector<ModuleFile>& modules);

}  // namespace bench
