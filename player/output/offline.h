// Offline rendering (ModRenderStart, ModRenderBlock in modplayer.h), and the
// one setting modplay needs beyond the public header.
#pragma once

namespace modplayer {

// With `onePass`, the song started by ModRenderStart ends at the end of its
// first pass (see play/one_pass.h), so a song that loops by a jump ends too.
// ModStop turns it off again.
void EndRenderAfterOnePass(bool onePass);

}  // namespace modplayer
