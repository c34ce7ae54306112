/*
 * Clamps and stores a channel's volume, ends tremolo and tremor effects, and marks the volume for
 * updating.
 */
#include "play/channel_volume.h"

#include <algorithm>

namespace modplayer {

void SetChannelVolume(Channel& channel, int64_t volume) {
    channel.volume = static_cast<int32_t>(std::clamp<int64_t>(volume, 0, 64));
    channel.tremolo.volumeOffset = 0;
    channel.tremor.silenced = 0;
    channel.updateFlags |= kUpdateVolume;
}

}  // namespace modplayer
