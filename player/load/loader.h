// The XM loader: fills the song model from the current ModuleSource.
#pragma once

#include <cstddef>
#include <cstdint>

#include "load/load_failure.h"

namespace modplayer {

// Reads the module through `moduleSource` (opening it first) into `song`.
// Returns why the module cannot be played, or LoadFailure::none; on failure
// the caller destroys the heap. The caller closes the source either way.
LoadFailure LoadModule();

// Releases any previous song, creates a fresh private heap, loads the module
// that ModPlay's first three arguments name (source, length, flags) into it
// and closes the source. On failure the heap is destroyed again, the title
// emptied and false is returned; LastLoadFailure tells why. Playback must
// have stopped before.
bool LoadSong(const void* sourceArgument, uint32_t length, uint32_t flags);
// Destroys the song's heap (the whole song model at once), forgets the song's
// tables and empties the title.
void ReleaseSong();

}  // namespace modplayer
