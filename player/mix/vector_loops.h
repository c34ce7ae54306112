// Whether the AVX2 loops of the mixer and the renderer run. They give
// exactly the sound of the plain loops; the switch lets tests show it on a
// processor that has AVX2.
#pragma once

namespace modplayer {

// True when the processor has AVX2 and the loops are allowed.
bool VectorLoopsRun();

// Allowed unless a test turns them off.
void AllowVectorLoops(bool allowed);

}  // namespace modplayer
