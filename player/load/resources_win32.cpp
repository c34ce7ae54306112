// The program's resources on Windows: compiled in by windres from a resource
// script and found with FindResourceA and LoadResource. "RCDATA" and
// "BITMAP" are the system's own types; any other type is looked up by name.
// A BITMAP resource holds the picture without its 14-byte file header.
#include <cstring>
#include <new>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The player's FindResource is not the system's A/W switch.
#undef FindResource

#include "load/resources.h"

namespace modplayer {

namespace {

// Lookups are few (a module, the demo's assets): each found resource gets a
// record of its own, kept for the run, reused when the same one is asked for.
constexpr int kRecords = 32;
alignas(Resource) unsigned char recordStore[kRecords][sizeof(Resource)];
int recordsUsed = 0;

const char* SystemType(const char* type) {
    if (std::strcmp(type, "RCDATA") == 0) return MAKEINTRESOURCEA(10);  // RT_RCDATA
    if (std::strcmp(type, "BITMAP") == 0) return MAKEINTRESOURCEA(2);   // RT_BITMAP
    return type;
}

const Resource* Record(int index) { return std::launder(reinterpret_cast<const Resource*>(recordStore[index])); }

}  // namespace

Resource::Resource(const char* type, const char* name, const uint8_t* data, uint32_t size)
    : type(type), name(name), data(data), size(size), next(nullptr) {}

const Resource* FindResource(const char* type, const char* name) {
    if (type == nullptr || name == nullptr) return nullptr;
    HRSRC found = FindResourceA(nullptr, name, SystemType(type));
    if (found == nullptr) return nullptr;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const auto* data = static_cast<const uint8_t*>(LockResource(loaded));
    const uint32_t size = SizeofResource(nullptr, found);
    if (data == nullptr) return nullptr;
    for (int i = 0; i < recordsUsed; ++i)
        if (Record(i)->data == data) return Record(i);
    if (recordsUsed == kRecords) return nullptr;
    return new (recordStore[recordsUsed++]) Resource(type, name, data, size);
}

}  // namespace modplayer
