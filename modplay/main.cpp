// modplay: prints what an XM module holds and renders it to a WAV file.
#include <cstdio>

#include "commands.h"
#include "options.h"

namespace modplay {

void ReportError(const std::string& what, const char* problem) {
    std::fprintf(stderr, "modplay: %s: %s\n", what.c_str(), problem);
}

int ReportModuleFailure(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ReportError(path, "cannot open");
    } else {
        std::fclose(file);
        ReportError(path, "not an XM module");
    }
    return kExitModuleFailed;
}

}  // namespace modplay

int main(int argc, char** argv) {
    using namespace modplay;
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    switch (options->command) {
        case Command::help:
            std::fputs(kUsage, stdout);
            return kExitOk;
        case Command::info:
            return RunInfo(*options);
        case Command::render:
            return RunRender(*options);
    }
    return kExitUsage;
}
