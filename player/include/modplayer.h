/* modplayer: an XM module player. C-compatible interface.
 *
 * Playback: ModPlay loads a module from memory, a file or an embedded
 * resource and streams it to the sound card; the other operations steer it
 * and report what is sounding.
 *
 * Offline rendering: ModRenderStart loads a module the same way without
 * opening a device; ModRenderBlock then hands out the rendered sound one
 * block of 1024 stereo frames at a time, and the getters describe it as they
 * do during playback. ModStop releases everything.
 */
#ifndef MODPLAYER_H
#define MODPLAYER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    mfResource = 0,  /* source is the name of an embedded resource */
    mfMemory = 1,    /* source is the address of the module's bytes; length is their count */
    mfFile = 2,      /* source is a file name */
    mfNoLoop = 8,    /* stop at the end of the order list instead of restarting */
    mfSuspended = 16 /* start paused */
};

enum { MOD_BLOCK_FRAMES = 1024 };

/* Playback through the sound card. */
void* ModPlay(const void* source, uint32_t length, uint32_t flags);
void ModStop(void);
void ModPause(void);
void ModResume(void);
void ModSetVolume(uint32_t index); /* 0..25, 2 dB steps, 25 = unity */
void ModJumpToOrder(uint32_t order);
uint32_t ModGetLevels(void);   /* left << 16 | right, each 0..32767 */
uint32_t ModGetPosition(void); /* order << 16 | row */
uint32_t ModGetTime(void);     /* milliseconds of song rendered */
const char* ModGetTitle(void);

/* Offline rendering. Returns 1 when the module loaded, 0 otherwise. */
int ModRenderStart(const void* source, uint32_t length, uint32_t flags);
/* Renders the next block into `frames` (MOD_BLOCK_FRAMES interleaved
 * left/right samples). Returns the number of frames of song in it: 1024, or
 * fewer for the last block of a song started with mfNoLoop (the rest of that
 * block is silence), then 0 once the song has ended or nothing is loaded. */
uint32_t ModRenderBlock(int16_t* frames);

#ifdef __cplusplus
}
#endif

#endif
