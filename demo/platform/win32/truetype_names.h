// The family names a TrueType file gives its faces (name table, name 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Every family name found, in the file's order; empty for data that is not a
// TrueType file. Unicode names keep their Latin-1 characters only.
std::vector<std::string> TrueTypeFamilyNames(const uint8_t* data, uint32_t size);

}  // namespace platform
