// Where rendered sound goes, and whether it may go there.
#pragma once

#include <string>

namespace modplay {

// The file in folder `folder` for the module `input`: its name with the
// module's extension replaced by `extension`.
std::string OutputInFolder(const std::string& folder, const std::string& input, const char* extension);

// Why `output` must not be written, or empty when it may: it is the input
// module itself (never, whatever --force says), or it is an existing file
// and `force` is not given. Standard output ("-") and devices may always
// be written.
std::string RefusalToWrite(const std::string& output, const std::string& input, bool force);

}  // namespace modplay
