// What the stages of LoadModule share (pattern_loader.h, instrument_loader.h,
// sample_loader.h, sample_decoding.h): each reads its part of the module
// through moduleSource into the song model, and each returns why the module
// cannot be played or the heap cannot hold it (LoadFailure::none when its
// part was read).
#pragma once

#include <bit>
#include <cstdint>

#include "play/player_state.h"
#include "play/song.h"

namespace modplayer {

static_assert(std::endian::native == std::endian::little,
              "module fields and sample data are read straight into little-endian records");

inline uint16_t ReadLe16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
inline uint32_t ReadLe32(const uint8_t* bytes) {
    return static_cast<uint32_t>(ReadLe16(bytes)) | static_cast<uint32_t>(ReadLe16(bytes + 2)) << 16;
}

// The instrument count that every part of the player uses: the low byte.
inline uint32_t UsedInstrumentCount() { return song.instrumentCount & 0xFFu; }

}  // namespace modplayer
