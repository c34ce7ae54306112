// The modules a command line names: files as given, folders searched.
#pragma once

#include <string>
#include <vector>

namespace modplay {

// Files stay as given (one that does not exist fails later, by name);
// each folder is replaced by the .xm files found under it, at any depth,
// sorted by path. Letter case of the extension does not matter. Folders
// without any are added to `emptyFolders` when it is given.
std::vector<std::string> ExpandInputs(const std::vector<std::string>& inputs,
                                      std::vector<std::string>* emptyFolders = nullptr);

bool IsFolder(const std::string& path);

void Shuffle(std::vector<std::string>& files);

}  // namespace modplay
