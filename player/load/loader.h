// The XM loader: fills the song model from a module source.
#pragma once

#include <cstdint>

#include "load/load_failure.h"
#include "load/repairs.h"
#include "load/source.h"
#include "song/song.h"

namespace modplayer {

// Reads the module through `source` (opening it first) into `song`, whose
// heap must exist, noting in `repairs` what it mended. Returns why the
// module cannot be played, or LoadFailure::none; on failure the caller
// releases the song. The caller closes the source either way.
LoadFailure LoadModule(Source& source, Song& song, Repairs& repairs);

// Releases what `song` held, creates a fresh heap, loads the module that the
// source arguments name (source, length, flags as ModPlay takes them) into
// it through `source` and closes the source. On failure the song is released
// again. `repairs` starts empty and holds what the load mended.
LoadFailure LoadSong(Song& song, Source& source, Repairs& repairs, const void* sourceArgument, uint32_t length,
                     uint32_t flags);

// Destroys the song's heap (the whole song model at once) and forgets it.
void ReleaseSong(Song& song);

}  // namespace modplayer
