// Whether this processor can run the AVX2 loops of the mixer and the
// renderer. They give exactly the sound of the plain loops; a player uses
// them where they can run unless told not to (MixSettings::vectorLoops).
#pragma once

namespace modplayer {

bool ProcessorHasAvx2();

}  // namespace modplayer
