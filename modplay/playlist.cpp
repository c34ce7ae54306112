/*
 * Turns command-line inputs into a list of module paths. ExpandInputs keeps each input that is not
 * a folder as given, and replaces each folder with the .xm files that ModulesUnder finds beneath
 * it. Shuffle reorders the result in place.
 */
#include "playlist.h"

#include <algorithm>
#include <filesystem>
#include <random>

namespace modplay {

namespace {

namespace fs = std::filesystem;

bool HasXmExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    // The cast to unsigned char keeps std::tolower defined for bytes above 0x7F.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".xm";
}

// Unreadable corners of a tree are skipped rather than ending the search.
std::vector<std::string> ModulesUnder(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    const auto options = fs::directory_options::skip_permission_denied;
    // An iteration error ends the loop and keeps what was found so far; a folder that cannot be
    // opened yields an empty list.
    for (auto it = fs::recursive_directory_iterator(folder, options, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        // An entry whose type cannot be read counts as not a regular file, so it is left out.
        if (it->is_regular_file(typeError) && HasXmExtension(it->path())) found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

bool IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::vector<std::string> ExpandInputs(const std::vector<std::string>& inputs, std::vector<std::string>* emptyFolders) {
    std::vector<std::string> files;
    for (const std::string& input : inputs) {
        // IsFolder is false on any error, so a path that does not exist passes through here
        // unchanged.
        if (!IsFolder(input)) {
            files.push_back(input);
            continue;
        }
        const std::vector<std::string> found = ModulesUnder(input);
        // An empty folder adds nothing to the list; it is only recorded.
        if (found.empty() && emptyFolders != nullptr) emptyFolders->push_back(input);
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

void Shuffle(std::vector<std::string>& files) {
    // Seeded anew on each call, so the order differs from run to run.
    std::random_device seed;
    std::mt19937 generator(seed());
    std::shuffle(files.begin(), files.end(), generator);
}

}  // namespace modplay
