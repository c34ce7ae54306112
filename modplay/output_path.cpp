/*
 * Decides where rendered sound goes. FolderOutputs names one file per module inside a folder,
 * never handing out a name twice in one run. RenderIntoFolder tells whether the output is a
 * folder, and creates one when the name ends in '/'. RefusalToWrite tells whether a single output
 * file may be written.
 */
#include "output_path.h"

#include <filesystem>

namespace modplay {

namespace fs = std::filesystem;

std::string FolderOutputs::Next(const std::string& input, const char* extension) {
    const std::string stem = input == "-" ? "stdin" : fs::path(input).stem().string();
    for (int number = 1;; ++number) {
        std::string name = stem;
        if (number > 1) name.append("-").append(std::to_string(number));
        const std::string output = (fs::path(folder_) / name.append(extension)).string();
        // Names are kept normalized, so "out//a.wav" and "out/a.wav" count as one; "a.xm" then
        // "x/a.xm" give a.wav and a-2.wav.
        if (taken_.insert(fs::path(output).lexically_normal().string()).second) return output;
    }
}

bool RenderIntoFolder(const std::string& output, std::string& error) {
    if (output == "-") return false;
    std::error_code failure;
    if (fs::is_directory(output, failure)) return true;
    if (output.back() != '/') return false;
    if (!fs::create_directories(output, failure) && failure) error = "cannot create the folder: " + failure.message();
    return true;
}

std::string RefusalToWrite(const std::string& output, const std::string& input, bool force) {
    if (output == "-") return {};
    std::error_code error;
    const fs::file_status status = fs::status(output, error);
    if (error || !fs::exists(status)) return {};
    if (input != "-" && fs::equivalent(output, input, error))
        return "is the module being rendered; not writing over it";
    if (fs::is_regular_file(status) && !force) return "exists; --force replaces it";
    return {};
}

}  // namespace modplay
