/* The public interface used from C: play the demo tune from its file on
 * SDL's dummy audio driver, look at it, stop. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "modplayer.h"

static void SleepMs(long ms) {
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

int main(void) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    void* device = ModPlay(MODPLAYER_TEST_MODULE, 0, mfFile);
    if (device == NULL) {
        fprintf(stderr, "ModPlay failed\n");
        return 1;
    }
    SleepMs(300);
    uint32_t position = ModGetPosition();
    uint32_t time = ModGetTime();
    const char* title = ModGetTitle();
    printf("title \"%s\", order %u row %u, %u ms\n", title, position >> 16, position & 0xFFFF, time);
    int ok = strlen(title) > 0 && time > 0;
    ModSetVolume(20);
    ModPause();
    ModResume();
    ModStop();
    ok = ok && ModGetTime() == 0 && ModGetTitle()[0] == '\0';
    return ok ? 0 : 1;
}
