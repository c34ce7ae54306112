/* Memory for the JavaScript side of the web build (player/web/modplayer.mjs): the
 * settings, status and info records and the buffers of module bytes and
 * frames it hands to the player live in the module's own memory. */
#include <stddef.h>
#include <stdlib.h>

#include "modplayer.h"

MODPLAYER_API void* ModWebAllocate(size_t bytes) { return malloc(bytes); }
MODPLAYER_API void ModWebFree(void* block) { free(block); }

/* modplayer.mjs reads and writes the records at these offsets. */
_Static_assert(sizeof(ModSettings) == 20 && offsetof(ModSettings, repeatCount) == 16, "ModSettings layout");
_Static_assert(sizeof(ModStatus) == 40 && offsetof(ModStatus, milliseconds) == 24 &&
                   offsetof(ModStatus, levels) == 32 && offsetof(ModStatus, ended) == 36,
               "ModStatus layout");
_Static_assert(sizeof(ModInfo) == 84 && offsetof(ModInfo, channels) == 48 && offsetof(ModInfo, linearFrequencies) == 80,
               "ModInfo layout");
