// Between test cases: the player as a program finds it at start.
#pragma once

#include "modplayer.h"
#include "output/audio_device.h"
#include "play/player_state.h"

namespace fixtures {

// Stops whatever plays (releasing the song), chooses the system's audio
// backend again and resets every shared record.
inline void ResetPlayer() {
    ModStop();
    modplayer::UseAudioBackend(nullptr);
    modplayer::ResetPlayerState();
}

}  // namespace fixtures
