// Turns a file into C++ source that registers its bytes as a resource of the
// program: embed_resource OUTPUT.cpp TYPE NAME INPUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Type and name go into string literals; keep them to characters that need
// no escaping.
bool IsPlainText(const std::string& text) {
    for (char c : text)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
    return !text.empty();
}

void WriteBytes(std::FILE* out, const std::vector<unsigned char>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n  " : "", bytes[i]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || !IsPlainText(argv[2]) || !IsPlainText(argv[3])) {
        std::fprintf(stderr, "usage: embed_resource OUTPUT.cpp TYPE NAME INPUT\n");
        return 2;
    }
    std::ifstream in(argv[4], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "embed_resource: cannot read %s\n", argv[4]);
        return 1;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "embed_resource: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out, "// Generated from %s by embed_resource.\n#include \"load/resources.h\"\n\nnamespace {\n",
                 argv[4]);
    // One spare zero byte keeps the array non-empty for an empty file.
    std::fprintf(out, "alignas(16) const uint8_t kBytes[] = {");
    WriteBytes(out, bytes);
    std::fprintf(out, "\n  0};\n");
    std::fprintf(out, "const modplayer::Resource kResource(\"%s\", \"%s\", kBytes, %zuu);\n}  // namespace\n", argv[2],
                 argv[3], bytes.size());
    return std::fclose(out) == 0 ? 0 : 1;
}
