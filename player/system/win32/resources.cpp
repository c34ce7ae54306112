// The program's resources on Windows: compiled in by windres from a resource
// script and found with FindResourceA and LoadResource. "RCDATA" and
// "BITMAP" are the system's own types; any other type is looked up by name.
// A BITMAP resource holds the picture without its 14-byte file header.
#include <cstring>
#include <mutex>
#include <new>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The player's FindResource is not the system's A/W switch.
#undef FindResource

#include "load/resources.h"
#include "system/system.h"

namespace modplayer {

namespace {

// Lookups are few (a module, the demo's assets): each system resource found
// gets a record of its own, registered like the others and so found again
// by the next lookup of the same type and name.
// The record keeps its own copy of the type and the name, which the caller
// need not keep; longer names than a record holds are not looked up.
constexpr int kRecords = 32;
constexpr std::size_t kNameBytes = 64;
alignas(Resource) unsigned char recordStore[kRecords][sizeof(Resource)];
char recordNames[kRecords][2][kNameBytes];
int recordsUsed = 0;

const char* KeepName(const char* text, int record, int which) {
    char* kept = recordNames[record][which];
    std::memcpy(kept, text, std::strlen(text) + 1);
    return kept;
}

const char* SystemType(const char* type) {
    if (std::strcmp(type, "RCDATA") == 0) return MAKEINTRESOURCEA(10);  // RT_RCDATA
    if (std::strcmp(type, "BITMAP") == 0) return MAKEINTRESOURCEA(2);   // RT_BITMAP
    return type;
}

}  // namespace

const Resource* FindSystemResource(const char* type, const char* name) {
    static std::mutex recordLock;  // players may load on several threads at once
    std::lock_guard<std::mutex> hold(recordLock);
    if (const Resource* registered = FindRegisteredResource(type, name)) return registered;
    if (std::strlen(type) >= kNameBytes || std::strlen(name) >= kNameBytes) return nullptr;
    HRSRC found = FindResourceA(nullptr, name, SystemType(type));
    if (found == nullptr) return nullptr;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const auto* data = static_cast<const uint8_t*>(LockResource(loaded));
    const uint32_t size = SizeofResource(nullptr, found);
    if (data == nullptr || recordsUsed == kRecords) return nullptr;
    const int record = recordsUsed++;
    return new (recordStore[record]) Resource(KeepName(type, record, 0), KeepName(name, record, 1), data, size);
}

}  // namespace modplayer
