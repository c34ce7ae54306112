// Blobs embedded in the program at build time (see cmake/EmbedResource.cmake),
// looked up by type and name as the program's own resources.
#pragma once

#include <cstdint>

namespace modplayer {

// One embedded blob. The generated code defines one of these per blob at
// namespace scope; its constructor links it into the registry before main
// runs, without allocating.
struct Resource {
    const char* type;  // "RCDATA" for modules, "RCFONT" for fonts, ...
    const char* name;
    const uint8_t* data;
    uint32_t size;
    const Resource* next;

    Resource(const char* type, const char* name, const uint8_t* data, uint32_t size);
};

// The program's resource of exactly this type and name, or null: a blob
// registered as above, or one the system keeps in the program's image
// (system/system.h: Windows' own resources).
const Resource* FindResource(const char* type, const char* name);

// Only the blobs registered as above.
const Resource* FindRegisteredResource(const char* type, const char* name);

}  // namespace modplayer
