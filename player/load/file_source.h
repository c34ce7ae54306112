// The file reader: whole 8192-byte blocks of large reads go straight into the
// destination, the rest is served from a one-block cache (Source), so
// the loader's many one-byte reads cost a memory copy. A read past the end of
// the file fills the destination with zeros.
#pragma once

#include <cstdint>

namespace modplayer {

struct Source;

bool FileOpen(Source& source);
int32_t FileRead(Source& source, void* destination, int32_t count);
void FileClose(Source& source);

// Reads `count` bytes at file offset `offset` straight into the destination,
// zero-filling what the file does not have; returns the bytes the file had.
uint32_t FileReadAt(Source& source, uint32_t offset, void* destination, uint32_t count);

}  // namespace modplayer
