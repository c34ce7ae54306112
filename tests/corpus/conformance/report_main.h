// The shared main of the corpus reports: with no argument, one line of
// figures per corpus module; with a module's name, that module's figures
// piece by piece.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corpus.h"
#include "openmpt_render.h"
#include "xmp_render.h"

namespace reference {

template <typename ModuleReport, typename PiecesReport>
int RunCorpusReport(int argc, char** argv, ModuleReport reportModule, PiecesReport reportPieces) {
    const std::string corpusDir = MODPLAYER_CORPUS_DIR;
    std::printf("libopenmpt %s, libxmp %s\n", OpenmptVersion().c_str(), XmpVersion().c_str());
    for (const CorpusModule& module : CorpusModules()) {
        if (argc > 1 && std::strcmp(argv[1], module.name) != 0) continue;
        const std::vector<uint8_t> bytes = ReadModuleFile(corpusDir + "/" + module.relativePath);
        if (bytes.empty()) {
            std::printf("%-18s missing\n", module.name);
            continue;
        }
        if (argc > 1)
            reportPieces(bytes);
        else
            reportModule(module, bytes);
    }
    return 0;
}

}  // namespace reference
