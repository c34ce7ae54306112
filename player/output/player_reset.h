// Bringing the whole player back to how a program finds it at start, so that
// tests begin each case alike.
#pragma once

namespace modplayer {

// Stops playback as ModStop does, chooses the system's audio backend again
// and puts every shared record (play/player_state.h) back to its start: no
// song, no source (an open one is closed), nothing requested, the buffers
// silent, the output controls unset. An output thread that does not end
// within the stop wait bound keeps everything it uses: then nothing is reset.
void ResetPlayer();

}  // namespace modplayer
