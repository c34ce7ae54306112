#include "system/system.h"

namespace modplayer {

// Here the program's resources are only those it registers itself.
const Resource* FindSystemResource(const char*, const char*) { return nullptr; }

}  // namespace modplayer
