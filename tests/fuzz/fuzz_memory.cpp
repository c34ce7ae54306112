// libFuzzer harness: a module loaded from memory.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::PlayFromMemory(data, size);
    return 0;
}
