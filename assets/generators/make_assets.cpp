// Writes the demo's generated assets into the directory given as argument
// (normally assets/). Running it again writes the same bytes.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "pictures.h"
#include "tune.h"

namespace {

// Binary mode keeps bytes unchanged; the stream state after the write turns a failed open or write
// into false.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 for wrong usage, 1 for failed generation or writing, and 0 for success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    // std::ofstream does not create directories, so this one must already exist.
    std::string directory = argv[1];
    try {
        struct Output {
            const char* name;
            std::vector<uint8_t> (*make)();
        };
        // Each generator runs just before its file is written. The first failure ends the run, and
        // files written before it stay.
        const Output outputs[] = {
            {"music.xm", assets::MakeTune},
            {"logo.bmp", assets::MakeLogo},
            {"glyphsheet.bmp", assets::MakeGlyphSheet},
            {"icon.bmp", assets::MakeIcon},
            {"icon.ico", assets::MakeIconFile},
        };
        for (const Output& o : outputs) {
            if (!WriteFile(directory + "/" + o.name, o.make())) {
                std::fprintf(stderr, "cannot write %s/%s\n", directory.c_str(), o.name);
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
