// libFuzzer harness: a player of the C interface with settings and a script
// of reads, seeks and questions.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::DrivePlayer(data, size);
    return 0;
}
