// Files on Windows: CreateFileA, SetFilePointerEx and ReadFile.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "system/system.h"

namespace modplayer {

namespace {

// HANDLE and intptr_t have the same width, so a handle survives the round trip through the
// player's handle type.
HANDLE SystemHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

// OPEN_EXISTING makes a missing file fail instead of being created. FILE_SHARE_READ lets other
// readers keep the file open.
intptr_t OpenFileForReading(const char* name) {
    const HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    return file == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<intptr_t>(file);
}

// Moves the handle's shared file pointer and then reads, so calls on one handle must not overlap.
uint32_t ReadFileAt(intptr_t handle, uint32_t offset, void* destination, uint32_t count) {
    if (handle == kNoFile) return 0;
    LARGE_INTEGER at{};
    at.QuadPart = offset;  // unsigned: the whole 32-bit range of offsets
    if (!SetFilePointerEx(SystemHandle(handle), at, nullptr, FILE_BEGIN)) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < count) {
        DWORD got = 0;
        // A zero count means end of file, and the short total is returned.
        if (!ReadFile(SystemHandle(handle), out + done, count - done, &got, nullptr) || got == 0) break;
        done += got;
    }
    return done;
}

void CloseFile(intptr_t handle) {
    if (handle != kNoFile) CloseHandle(SystemHandle(handle));
}

}  // namespace modplayer
