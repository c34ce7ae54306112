// The sound card through SDL audio, the system backend on Linux and other
// systems but Windows.
#pragma once

#include "output/audio_device.h"

namespace modplayer {

extern const AudioBackend sdlAudioBackend;

}  // namespace modplayer
