// Files on Windows: CreateFileA, SetFilePointerEx and ReadFile. The reader
// has one file open at a time (one load at a time), so the handle it gets
// is 0 for that file, whose system handle is kept here.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "load/file_access.h"

namespace modplayer {

namespace {

constexpr int kTheOpenFile = 0;
HANDLE openFile = INVALID_HANDLE_VALUE;

}  // namespace

int OpenFileForReading(const char* name) {
    if (openFile != INVALID_HANDLE_VALUE) CloseHandle(openFile);
    openFile = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return openFile == INVALID_HANDLE_VALUE ? -1 : kTheOpenFile;
}

uint32_t ReadFileAt(int handle, uint32_t offset, void* destination, uint32_t count) {
    if (handle != kTheOpenFile || openFile == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER at{};
    at.QuadPart = offset;  // unsigned: the whole 32-bit range of offsets
    if (!SetFilePointerEx(openFile, at, nullptr, FILE_BEGIN)) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < count) {
        DWORD got = 0;
        if (!ReadFile(openFile, out + done, count - done, &got, nullptr) || got == 0) break;
        done += got;
    }
    return done;
}

void CloseFile(int handle) {
    if (handle != kTheOpenFile || openFile == INVALID_HANDLE_VALUE) return;
    CloseHandle(openFile);
    openFile = INVALID_HANDLE_VALUE;
}

}  // namespace modplayer
