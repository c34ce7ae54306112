/*
 * Asks the running processor whether it has AVX2; elsewhere false.
 */
#include "mix/vector_loops.h"

namespace modplayer {

bool ProcessorHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace modplayer
