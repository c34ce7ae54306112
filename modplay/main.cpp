// modplay: plays XM modules, prints what they hold or renders them to files.
#include <cstdio>

#include "commands.h"
#include "modplayer.h"
#include "module_source.h"
#include "options.h"
#include "printable_text.h"

namespace modplay {

// What is named may be a file name of any bytes: the terminal gets it
// printable.
void ReportError(const std::string& what, const std::string& problem) {
    std::fprintf(stderr, "modplay: %s: %s\n", PrintableText(what).c_str(), problem.c_str());
}

int ReportModuleFailure(const std::string& path, int error) {
    ReportError(ModuleName(path), ModErrorText(error));
    return kExitModuleFailed;
}

int ReportUsageError(const std::string& problem) {
    std::fprintf(stderr, "modplay: %s\nTry 'modplay --help' for the usage.\n", problem.c_str());
    return kExitUsage;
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
