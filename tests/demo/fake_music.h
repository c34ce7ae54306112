// A stand-in for the module player behind the demo's music calls. Calls go
// to the headless log as "ModPlay <length> <flags>" and "ModStop", so their
// order against the display calls can be checked.
#pragma once

#include <cstdint>

namespace fake_music {

void Reset(bool startSucceeds);
int32_t PlayCount();
int32_t StopCount();
const void* LastSource();
uint32_t LastLength();
uint32_t LastFlags();

}  // namespace fake_music
