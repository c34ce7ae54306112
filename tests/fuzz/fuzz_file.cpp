// libFuzzer harness: a module loaded from a file.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::PlayFromFile(data, size);
    return 0;
}
