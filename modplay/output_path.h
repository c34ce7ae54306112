// Where rendered sound goes, and whether it may go there.
#pragma once

#include <set>
#include <string>

namespace modplay {

// The files of a folder render: each module's name with its extension
// replaced, and, where two modules of the same name (from different
// folders) meet, "-2", "-3", ... after the name, so that no file written
// earlier in the run is written again. Standard input ("-") is "stdin".
class FolderOutputs {
public:
    explicit FolderOutputs(std::string folder) : folder_(std::move(folder)) {}
    std::string Next(const std::string& input, const char* extension);

private:
    std::string folder_;
    std::set<std::string> taken_;
};

// Whether `output` names a folder to render into: one that exists, or a
// name ending in '/' (made when missing; false with `error` set when it
// cannot be).
bool RenderIntoFolder(const std::string& output, std::string& error);

// Why `output` must not be written, or empty when it may: it is the input
// module itself (never, whatever --force says), or it is an existing file
// and `force` is not given. Standard output ("-") and devices may always
// be written.
std::string RefusalToWrite(const std::string& output, const std::string& input, bool force);

}  // namespace modplay
