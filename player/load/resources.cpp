#include "load/resources.h"

#include <atomic>
#include <cstring>

#include "system/system.h"

namespace modplayer {

namespace {
// Constant-initialised, so it is valid before any registering constructor
// runs. Windows adds records for the resources it finds in the program's
// image while players load (system/win32/resources.cpp).
std::atomic<const Resource*> firstResource{nullptr};
}  // namespace

Resource::Resource(const char* blobType, const char* blobName, const uint8_t* bytes, uint32_t byteCount)
    : type(blobType), name(blobName), data(bytes), size(byteCount), next(firstResource.load()) {
    firstResource.store(this);
}

const Resource* FindRegisteredResource(const char* type, const char* name) {
    if (type == nullptr || name == nullptr) return nullptr;
    for (const Resource* r = firstResource.load(); r != nullptr; r = r->next)
        if (std::strcmp(r->type, type) == 0 && std::strcmp(r->name, name) == 0) return r;
    return nullptr;
}

const Resource* FindResource(const char* type, const char* name) {
    if (type == nullptr || name == nullptr) return nullptr;
    if (const Resource* registered = FindRegisteredResource(type, name)) return registered;
    return FindSystemResource(type, name);
}

}  // namespace modplayer
