// Setting a channel's volume, as notes, instruments and effects set it.
#pragma once

#include <cstdint>

#include "song/channel.h"
#include "song/song.h"

namespace modplayer {

// The volume is kept within 0..64 and heard at once: a tremolo offset or a
// tremor's silence left from earlier ticks ends here (tests: Tremor
// CountsDownAfterTheRowTickAndItsSilenceStays, VolumeSlides).
void SetChannelVolume(Channel& channel, int64_t volume);

}  // namespace modplayer
