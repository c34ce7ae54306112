#include "load/resources.h"

#include <cstring>

namespace modplayer {

namespace {
// Constant-initialised, so it is valid before any registering constructor runs.
const Resource* firstResource = nullptr;
}  // namespace

Resource::Resource(const char* type, const char* name, const uint8_t* data, uint32_t size)
    : type(type), name(name), data(data), size(size), next(firstResource) {
    firstResource = this;
}

const Resource* FindResource(const char* type, const char* name) {
    if (type == nullptr || name == nullptr) return nullptr;
    for (const Resource* r = firstResource; r != nullptr; r = r->next)
        if (std::strcmp(r->type, type) == 0 && std::strcmp(r->name, name) == 0) return r;
    return nullptr;
}

}  // namespace modplayer
