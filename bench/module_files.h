// The modules the benchmarks play: the demo tune and the corpus, read into
// memory once so that no benchmark times the disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct ModuleFile {
    std::string name;  // file name without extension, the benchmark's argument
    std::vector<uint8_t> bytes;
};

// The demo tune; empty bytes when it cannot be read.
ModuleFile DemoTune();
// Every .xm below the corpus directory, sorted by path; none when it is absent.
std::vector<ModuleFile> CorpusModules();

}  // namespace bench
