// The music calls for a build whose player cannot play yet: the start fails,
// so the demo runs silent and never stops anything.
#include "music.h"

namespace music {

void* Play(const void* /*source*/, uint32_t /*length*/, uint32_t /*flags*/) { return nullptr; }
void Stop() {}

}  // namespace music
