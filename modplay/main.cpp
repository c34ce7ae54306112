// modplay: plays XM modules, prints what they hold or renders them to files.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "commands.h"
#include "output/load_failure_text.h"
#include "options.h"

namespace modplay {

void ReportError(const std::string& what, const std::string& problem) {
    std::fprintf(stderr, "modplay: %s: %s\n", what.c_str(), problem.c_str());
}

int ReportModuleFailure(const std::string& path) {
    ReportError(path, modplayer::DescribeLoadFailure(modplayer::LastLoadFailure()));
    return kExitModuleFailed;
}

int ReportUsageError(const std::string& problem) {
    std::fprintf(stderr, "modplay: %s\nTry 'modplay --help' for the usage.\n", problem.c_str());
    return kExitUsage;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace modplay

int main(int argc, char** argv) {
    using namespace modplay;
    const ParsedCommandLine parsed = ParseOptions(argc, argv);
    if (!parsed.options) return ReportUsageError(parsed.error);
    const Options& options = *parsed.options;
    switch (options.command) {
        case Command::help: std::fputs(kUsage, stdout); return kExitOk;
        case Command::version: std::printf("%s\n", kVersion); return kExitOk;
        case Command::info: return RunInfo(options);
        case Command::render: return RunRender(options);
        case Command::play: return RunPlay(options);
    }
    return kExitUsage;
}
