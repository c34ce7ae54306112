// What the file reader (load/file_source.cpp) asks of the platform: open a
// file for reading, read at an offset, close. The POSIX version is
// output/file_access_posix.cpp, the Windows one output/file_access_win32.cpp,
// part of the modplayer library; the core itself makes no system calls.
#pragma once

#include <cstdint>

namespace modplayer {

// A handle of the opened file, or -1 when it cannot be opened.
int OpenFileForReading(const char* name);
// Reads up to `count` bytes at `offset` into `destination`, retrying after
// interruptions; returns how many the file had (fewer at its end or on an
// error).
uint32_t ReadFileAt(int handle, uint32_t offset, void* destination, uint32_t count);
void CloseFile(int handle);

}  // namespace modplayer
