// The sound card through wave-out, the system backend on Windows.
#pragma once

#include "output/audio_device.h"

namespace modplayer {

extern const AudioBackend waveOutAudioBackend;

}  // namespace modplayer
