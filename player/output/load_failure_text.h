// What a failed load is called when a user is told about it. Kept out of the
// core: only programs that talk to a user need the texts.
#pragma once

#include "load/load_failure.h"

namespace modplayer {

// A short text: "cannot open", "not an XM module", "bad pattern: ...".
const char* DescribeLoadFailure(LoadFailure failure);

}  // namespace modplayer
