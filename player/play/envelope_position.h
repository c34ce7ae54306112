// Moving a channel's volume envelope to a given tick (effect L).
#pragma once

#include <cstdint>

#include "play/song.h"

namespace modplayer {

// Puts the volume envelope where it would be `position` ticks after its
// start; past the last point it is finished at the last level.
void SetVolumeEnvelopePosition(Channel& channel, const Instrument& instrument, uint16_t position);

}  // namespace modplayer
