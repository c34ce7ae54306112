#include "mix/vector_loops.h"

#include <atomic>

namespace modplayer {

namespace {
std::atomic<bool> vectorLoopsAllowed{true};
}  // namespace

bool VectorLoopsRun() {
#if defined(__x86_64__) || defined(__i386__)
    return vectorLoopsAllowed.load(std::memory_order_relaxed) && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

void AllowVectorLoops(bool allowed) { vectorLoopsAllowed.store(allowed, std::memory_order_relaxed); }

}  // namespace modplayer
