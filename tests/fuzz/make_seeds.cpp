// Writes the seed modules into a directory: make_seeds DIR
#include <cstdio>
#include <fstream>
#include <string>

#include "seed_modules.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    // Each seed is serialized with WriteXm and saved under its own name in DIR, which must already
    // exist because nothing here creates it.
    for (const auto& [name, module] : fuzzing::SeedModules()) {
        const std::vector<uint8_t> bytes = xmw::WriteXm(module);
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // This check catches a failed open as well as a failed write, and stops at the first
        // failure, leaving earlier seeds on disk.
        if (!out) {
            std::fprintf(stderr, "make_seeds: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
