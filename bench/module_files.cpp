/*
 * Reads each module the benchmarks use whole into memory, named by its file stem, from the demo
 * tune path or every file FindXmFiles lists.
 */
#include "module_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "corpus.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

ModuleFile Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields empty bytes, not an error.
    return {path.stem().string(), {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
}

}  // namespace

ModuleFile DemoTune() { return Read(MODPLAYER_DEMO_TUNE); }

std::vector<ModuleFile> CorpusModules() {
    std::vector<ModuleFile> modules;
    // Modules keep the order FindXmFiles returns.
    for (const fs::path& path : reference::FindXmFiles(MODPLAYER_CORPUS_DIR)) modules.push_back(Read(path));
    return modules;
}

}  // namespace bench
