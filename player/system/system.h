// What the player asks of the system it runs on, in one place. Each system
// has its folder beside this file: posix/ (files, thread priority), sdl/
// (the sound card) and win32/ (all of them on Windows). The player's core
// (load, play, mix) makes no system call of its own: it reads files through
// the calls below, which the system library linked after it provides.
#pragma once

#include <cstdint>

namespace modplayer {

struct AudioBackend;
struct Resource;

// --- Files, for the file reader (load/file_source.cpp). ---------------------

inline constexpr intptr_t kNoFile = -1;

// A handle of the opened file, or kNoFile when it cannot be opened.
intptr_t OpenFileForReading(const char* name);
// Reads up to `count` bytes at `offset` into `destination`, retrying after
// interruptions; returns how many the file had (fewer at its end or on an
// error).
uint32_t ReadFileAt(intptr_t handle, uint32_t offset, void* destination, uint32_t count);
void CloseFile(intptr_t handle);

// --- Resources that the system keeps in the program's image (Windows'
// FindResourceA); null where there are none beyond the program's own
// registry (load/resources.h). -----------------------------------------------

const Resource* FindSystemResource(const char* type, const char* name);

// --- Threads. ---------------------------------------------------------------

// Raises the calling thread to the highest priority the system grants, so
// that the output thread stays ahead of the device under load. Where the
// system refuses (no privilege), the thread goes on at normal priority.
void RaiseThisThreadPriority();

// --- The sound card: wave-out on Windows, SDL elsewhere. ---------------------

const AudioBackend& SystemAudioBackend();

}  // namespace modplayer
