// The C interface's result codes for the player's own reasons.
#pragma once

#include "load/load_failure.h"

namespace modplayer {

// MOD_OK for LoadFailure::none, else the MOD_ERR_ code of the reason.
int ErrorCodeOf(LoadFailure failure);

}  // namespace modplayer
