#include "load/resources.h"

#include <cstring>

namespace modplayer {

namespace {
// Constant-initialised, so it is valid before any registering constructor runs.
const Resource* firstResource = nullptr;
}  // namespace

Resource::Resource(const char* blobType, const char* blobName, const uint8_t* bytes, uint32_t byteCount)
    : type(blobType), name(blobName), data(bytes), size(byteCount), next(firstResource) {
    firstResource = this;
}

const Resource* FindRegisteredResource(const char* type, const char* name) {
    if (type == nullptr || name == nullptr) return nullptr;
    for (const Resource* r = firstResource; r != nullptr; r = r->next)
        if (std::strcmp(r->type, type) == 0 && std::strcmp(r->name, name) == 0) return r;
    return nullptr;
}

#ifndef _WIN32
// Here the registry is all the program's resources; Windows adds its own
// (resources_win32.cpp).
const Resource* FindResource(const char* type, const char* name) { return FindRegisteredResource(type, name); }
#endif

}  // namespace modplayer
