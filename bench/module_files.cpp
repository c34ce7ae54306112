#include "module_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bench {
namespace {

namespace fs = std::filesystem;

ModuleFile Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {path.stem().string(), {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
}

bool IsXm(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    return extension == ".xm";
}

}  // namespace

ModuleFile DemoTune() { return Read(MODPLAYER_DEMO_TUNE); }

std::vector<ModuleFile> CorpusModules() {
    std::vector<fs::path> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(MODPLAYER_CORPUS_DIR, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file() && IsXm(it->path())) paths.push_back(it->path());
    std::sort(paths.begin(), paths.end());

    std::vector<ModuleFile> modules;
    for (const fs::path& path : paths) modules.push_back(Read(path));
    return modules;
}

}  // namespace bench
