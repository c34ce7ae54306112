/* A program built against the installed library: renders a module offline,
 * once through the classic interface and once through a player, and says
 * how long it is and how loud it gets. */
#include <modplayer.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (!ModRenderStart(argv[1], 0, mfFile | mfNoLoop)) {
        fprintf(stderr, "%s: not loaded\n", argv[1]);
        return 1;
    }
    int16_t frames[MOD_BLOCK_FRAMES * 2];
    unsigned long total = 0;
    int peak = 0;
    uint32_t count;
    while ((count = ModRenderBlock(frames)) > 0) {
        for (uint32_t i = 0; i < count * 2; ++i)
            if (abs(frames[i]) > peak) peak = abs(frames[i]);
        total += count;
    }
    printf("title %s frames %lu peak %d\n", ModGetTitle(), total, peak);
    ModStop();

    ModPlayer* player = ModPlayerCreate(NULL);
    int error = ModPlayerLoad(player, argv[1], 0, mfFile);
    if (error != MOD_OK) {
        fprintf(stderr, "%s: %s\n", argv[1], ModErrorText(error));
        return 1;
    }
    unsigned long read = 0;
    size_t got;
    while ((got = ModPlayerRead(player, frames, 512)) > 0) read += got;
    printf("player frames %lu, %lld ms\n", read, (long long)ModPlayerDuration(player));
    ModPlayerDestroy(player);
    return total > 0 && peak > 0 && read == total ? 0 : 1;
}
