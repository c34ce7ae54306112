#include "output_path.h"

#include <filesystem>

namespace modplay {

namespace fs = std::filesystem;

std::string OutputInFolder(const std::string& folder, const std::string& input, const char* extension) {
    fs::path name = fs::path(input).filename();
    name.replace_extension(extension);
    return (fs::path(folder) / name).string();
}

std::string RefusalToWrite(const std::string& output, const std::string& input, bool force) {
    if (output == "-") return {};
    std::error_code error;
    const fs::file_status status = fs::status(output, error);
    if (error || !fs::exists(status)) return {};
    if (fs::equivalent(output, input, error)) return "is the module being rendered; not writing over it";
    if (fs::is_regular_file(status) && !force) return "exists; --force replaces it";
    return {};
}

}  // namespace modplay
