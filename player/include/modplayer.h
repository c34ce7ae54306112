/* modplayer: an XM (FastTracker 2 Extended Module) player. C-compatible.
 *
 * A player renders one module at a time, in integer fixed point, exactly the
 * same bytes on every platform. Create as many players as you like: they
 * share nothing, so each may live on a thread of its own. A player either
 * hands its sound to you (ModPlayerRead, any number of frames at a time, at
 * the rate you chose) or plays it through the sound card itself from a
 * thread of its own (ModPlayerStart).
 *
 * Pulling frames, as a game engine or an audio callback does:
 *
 *     ModSettings settings;
 *     ModSettingsInit(&settings);
 *     settings.sampleRate = 44100;
 *     ModPlayer* player = ModPlayerCreate(&settings);
 *     int error = ModPlayerLoad(player, "song.xm", 0, mfFile);
 *     if (error != MOD_OK) {
 *         fprintf(stderr, "song.xm: %s\n", ModErrorText(error));
 *     } else {
 *         int16_t frames[2 * 512];
 *         size_t got;
 *         while ((got = ModPlayerRead(player, frames, 512)) > 0)
 *             fwrite(frames, 4, got, out);
 *     }
 *     ModPlayerDestroy(player);
 *
 * Playing through the sound card: ModPlayerLoad, then ModPlayerStart; steer
 * it with ModPlayerPause, ModPlayerResume, ModPlayerSetVolume,
 * ModPlayerSeekOrder and ModPlayerSeekTime, watch it with
 * ModPlayerGetStatus, and end it with ModPlayerStop.
 *
 * Threads: a player is used by one thread at a time, except that
 * ModPlayerGetStatus may be called from any thread while another reads the
 * player or while it plays live; the functions that steer live playback
 * (pause, resume, volume, seeks, mutes) are made for a controlling thread
 * while the player's own thread plays.
 *
 * The classic interface below (ModPlay, ModStop, ... ModRenderBlock) works
 * on one default player of its own, at 48000 Hz with the default settings.
 */
#ifndef MODPLAYER_H
#define MODPLAYER_H

#include <stddef.h>
#include <stdint.h>

/* What the library exports; the shared library exports nothing else. */
#if defined(__GNUC__) || defined(__clang__)
#define MODPLAYER_API __attribute__((visibility("default")))
#else
#define MODPLAYER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version: major << 16 | minor << 8 | patch. */
#define MOD_VERSION_MAJOR 1
#define MOD_VERSION_MINOR 2
#define MOD_VERSION_PATCH 0
#define MOD_VERSION ((MOD_VERSION_MAJOR << 16) | (MOD_VERSION_MINOR << 8) | MOD_VERSION_PATCH)
/* The version of the library the program runs with, as MOD_VERSION. */
MODPLAYER_API uint32_t ModVersion(void);

/* Where a module comes from: the flags of ModPlayerLoad and ModPlay. */
enum {
    mfResource = 0,  /* source is the name of an embedded resource */
    mfMemory = 1,    /* source is the address of the module's bytes; length is their count */
    mfFile = 2,      /* source is a file name */
    mfNoLoop = 8,    /* ModPlay, ModRenderStart: stop at the end of the order list */
    mfSuspended = 16 /* ModPlay, ModRenderStart: start paused */
};

/* Results: MOD_OK, or why a function failed. */
enum {
    MOD_OK = 0,
    MOD_ERR_CANNOT_OPEN = 1,        /* the file or resource does not exist, or no memory was given */
    MOD_ERR_NOT_XM_MODULE = 2,      /* the header's counts are impossible for an XM module */
    MOD_ERR_TRUNCATED_HEADER = 3,   /* the file ends inside the module header */
    MOD_ERR_BAD_PATTERN = 4,        /* no longer returned: such patterns load repaired */
    MOD_ERR_BAD_INSTRUMENT = 5,     /* no longer returned: such instruments load repaired */
    MOD_ERR_SAMPLE_TOO_LONG = 6,    /* no longer returned: such samples load cut */
    MOD_ERR_OVER_MEMORY_BUDGET = 7, /* the song needs more memory than a player allows (256 MiB) */
    MOD_ERR_NO_SONG = 8,            /* nothing is loaded */
    MOD_ERR_INVALID_ARGUMENT = 9,   /* a null player or output, or a value out of range */
    MOD_ERR_NO_AUDIO_DEVICE = 10,   /* no sound card could be opened or started */
    MOD_ERR_NO_THREAD = 11,         /* the output thread could not be started */
    MOD_ERR_BUSY = 12               /* the player plays live, or its output thread did not stop */
};
/* A short text for a result code, such as "cannot open"; never null. */
MODPLAYER_API const char* ModErrorText(int code);

/* --- Players ------------------------------------------------------------ */

typedef struct ModPlayer ModPlayer;

enum {
    MOD_INTERP_NEAREST = 0, /* each sample frame held until the next */
    MOD_INTERP_LINEAR = 1,  /* straight lines between frames (the default) */
    MOD_INTERP_CUBIC = 2    /* a 4-point spline through the frames */
};

/* How a player renders. Start from ModSettingsInit and change what you need. */
typedef struct ModSettings {
    uint32_t sampleRate;      /* output frames per second, 8000..192000; 0 means 48000 */
    int32_t interpolation;    /* MOD_INTERP_*; MOD_INTERP_LINEAR by default */
    int32_t stereoSeparation; /* 0 (mono) .. 100 (the song's own stereo, the default) */
    int32_t gainMillibel;     /* amplification in 1/100 dB, -2400..1200; 0 by default; output clips */
    int32_t repeatCount;      /* passes through the song after the first: 0 plays it once
                                 (the default), -1 for ever, looping where the song loops */
} ModSettings;

/* Fills `settings` with the defaults: 48000 Hz, linear, 100 %, 0 mB, once. */
MODPLAYER_API void ModSettingsInit(ModSettings* settings);

/* A new player with `settings` (null: the defaults), holding no song; null
 * when a setting is out of range or memory runs out. Any thread. */
MODPLAYER_API ModPlayer* ModPlayerCreate(const ModSettings* settings);
/* Stops the player if it plays live, and frees it with its song. Null does
 * nothing. The thread that uses the player. */
MODPLAYER_API void ModPlayerDestroy(ModPlayer* player);

/* Loads a module, replacing the player's song (and stopping live playback
 * first). `flags` says where it comes from: mfMemory (source is the address
 * of `length` bytes), mfFile (source is a file name; length is ignored) or
 * mfResource (source is the name of a module embedded in the program). The
 * source is read only during the call. Returns MOD_OK, or why the module
 * cannot be played (MOD_ERR_CANNOT_OPEN .. MOD_ERR_OVER_MEMORY_BUDGET,
 * MOD_ERR_INVALID_ARGUMENT, MOD_ERR_BUSY); the player then holds no song.
 * The thread that uses the player. */
MODPLAYER_API int ModPlayerLoad(ModPlayer* player, const void* source, uint32_t length, uint32_t flags);

/* A damaged module still loads (MOD_OK) where a player can play it: a field
 * out of range is mended as other XM players mend it (a pattern's
 * cells are read only from its own packed bytes, a row count of 0 plays 64
 * rows, a loop is clamped into its sample, ...). ModPlayerRepairCount gives
 * how many repairs the load of the player's song made (0 for an intact
 * module, and without a song); ModPlayerRepairText words repair `index`
 * (from 0), as "pattern 3: 2 cells past its data, cut", for the first 32 of
 * them, and gives null beyond those. Patterns are numbered from 0,
 * instruments and samples from 1. The text is valid until the next load.
 * The thread that uses the player. */
MODPLAYER_API int ModPlayerRepairCount(ModPlayer* player);
MODPLAYER_API const char* ModPlayerRepairText(ModPlayer* player, int index);

/* --- Pulling frames ------------------------------------------------------ */

/* Renders the next `frames` frames into `interleavedStereo` (2 x frames
 * samples, left first). Returns the frames of song written: `frames`, fewer
 * when the song ends inside them (the rest is silence), and 0 once it has
 * ended (everything written is silence). Any number of frames at a time gives
 * the same sound. Returns 0 and writes nothing for a null argument or while
 * the player plays live. The thread that uses the player. */
MODPLAYER_API size_t ModPlayerRead(ModPlayer* player, int16_t* interleavedStereo, size_t frames);
/* The same in floating point, 1.0 being full scale: the 16-bit samples
 * before their rounding and clipping, divided by 32768. */
MODPLAYER_API size_t ModPlayerReadFloat(ModPlayer* player, float* interleavedStereo, size_t frames);

/* --- Position -------------------------------------------------------------- */

/* Milliseconds of one pass through the song, -1 when the song never ends
 * (a pass that has not come back to a row it played within an hour, or
 * within 367,200 ticks, an hour's at 255 BPM), -1 without a song. Found on the first call; any thread. */
MODPLAYER_API int64_t ModPlayerDuration(ModPlayer* player);
/* The same in frames at the player's rate: exactly the frames a render of
 * one pass from the start holds. */
MODPLAYER_API int64_t ModPlayerDurationFrames(ModPlayer* player);

/* Goes on from row `row` of order position `order` at once, with the notes
 * that sound (as a jump in the song does). A new pass begins there, with the
 * passes of repeatCount counted afresh: played once, the song then ends at
 * the end of its order list, or where it comes back to a row the new pass
 * has played. The elapsed time runs on. MOD_ERR_INVALID_ARGUMENT for a
 * position beyond the song, MOD_ERR_NO_SONG. */
MODPLAYER_API int ModPlayerSeekOrder(ModPlayer* player, uint32_t order, uint32_t row);

/* Goes to `milliseconds` after the song's start, exactly: the player
 * renders the song from its start up to that frame without output, so what
 * follows is byte for byte what a render from the start has there, notes
 * already sounding included (a minute of song costs some tens of
 * milliseconds). A time past the song's end leaves it ended.
 * MOD_ERR_INVALID_ARGUMENT for a negative time, MOD_ERR_NO_SONG. */
MODPLAYER_API int ModPlayerSeekTime(ModPlayer* player, int64_t milliseconds);

/* --- What plays ------------------------------------------------------------ */

typedef struct ModStatus {
    uint32_t order;        /* order position, from 0 */
    uint32_t pattern;      /* the pattern at that position */
    uint32_t row;          /* row within the pattern, from 0 */
    uint32_t patternRows;  /* rows of that pattern */
    uint32_t speed;        /* ticks per row */
    uint32_t bpm;          /* tempo */
    uint64_t milliseconds; /* sound played: since the start or the last seek by time */
    uint16_t levels[2];    /* left, right: mean magnitude of the last frames, 0..32767 */
    int32_t ended;         /* 1 once the song is over */
} ModStatus;

/* Where the song is: after the frames last read, or, while the player plays
 * live, in the block the sound card plays now. MOD_ERR_NO_SONG leaves
 * `status` zero. Any thread. */
MODPLAYER_API int ModPlayerGetStatus(ModPlayer* player, ModStatus* status);

typedef struct ModInfo {
    char title[24];           /* the module's name as stored (8-bit text, often CP437), zero-terminated */
    char tracker[24];         /* the name of the tracker that wrote it, as stored */
    uint32_t channels;        /* 1..64 */
    uint32_t patterns;        /* including those the order list names but the file lacks */
    uint32_t instruments;     /* instrument slots */
    uint32_t samples;         /* samples in all instruments */
    uint32_t songLength;      /* order positions */
    uint32_t restartPosition; /* where the song goes on after its last order position */
    uint32_t initialSpeed;    /* ticks per row */
    uint32_t initialBpm;
    int32_t linearFrequencies; /* 1: linear frequency table, 0: Amiga periods */
} ModInfo;

/* What the module declares about itself. MOD_ERR_NO_SONG leaves `info`
 * zero. The thread that uses the player. */
MODPLAYER_API int ModPlayerGetInfo(ModPlayer* player, ModInfo* info);
/* Names as stored (8-bit text), zero-terminated, of instrument `instrument`
 * (from 0) and of its sample `sample` (from 0); null beyond the module's
 * instruments or the instrument's samples. Valid until the next load. */
MODPLAYER_API const char* ModPlayerInstrumentName(ModPlayer* player, uint32_t instrument);
MODPLAYER_API const char* ModPlayerSampleName(ModPlayer* player, uint32_t instrument, uint32_t sample);

/* --- Steering ------------------------------------------------------------- */

/* Leaves channels out of the sound: bit c mutes channel c (from 0). Muted
 * channels play on unheard, so they come back in step. From the next frames
 * rendered; any thread. */
MODPLAYER_API int ModPlayerSetMutedChannels(ModPlayer* player, uint64_t mask);

/* Plays the player's song through the sound card from a thread of its own,
 * from where the song stands. MOD_OK also when it plays already;
 * MOD_ERR_NO_SONG, MOD_ERR_NO_AUDIO_DEVICE, MOD_ERR_NO_THREAD, MOD_ERR_BUSY.
 * The sound card runs about 16 blocks of 1024 frames behind the rendering.
 * When the song ends the player lets the sound card go; ModPlayerGetStatus
 * then says it ended. */
MODPLAYER_API int ModPlayerStart(ModPlayer* player);
/* Stops live playback; the song stays loaded where the rendering stood. */
MODPLAYER_API void ModPlayerStop(ModPlayer* player);
/* While paused the player renders silence and the song holds its place. */
MODPLAYER_API void ModPlayerPause(ModPlayer* player);
MODPLAYER_API void ModPlayerResume(ModPlayer* player);
/* Output volume in 2 dB steps: 25 is unity (the default), 0 silence. */
MODPLAYER_API void ModPlayerSetVolume(ModPlayer* player, uint32_t index);

/* --- Resources embedded in the program ------------------------------------ */

/* The bytes of a blob embedded in the program (cmake's embed_resource, or
 * on Windows a resource compiled into the executable) of that type and name,
 * and their count in *size; null when there is none. Modules loaded with
 * mfResource are found this way, under the type "RCDATA". Any thread. */
MODPLAYER_API const void* ModFindResource(const char* type, const char* name, uint32_t* size);

/* --- The classic interface: one default player, at 48000 Hz ---------------- */

/* Playback through the sound card. ModPlay returns null when it fails. */
MODPLAYER_API void* ModPlay(const void* source, uint32_t length, uint32_t flags);
MODPLAYER_API void ModStop(void);
MODPLAYER_API void ModPause(void);
MODPLAYER_API void ModResume(void);
MODPLAYER_API void ModSetVolume(uint32_t index); /* 0..25, 2 dB steps, 25 = unity */
MODPLAYER_API void ModJumpToOrder(uint32_t order);
MODPLAYER_API uint32_t ModGetLevels(void);   /* left << 16 | right, each 0..32767 */
MODPLAYER_API uint32_t ModGetPosition(void); /* order << 16 | row */
MODPLAYER_API uint32_t ModGetTime(void);     /* milliseconds of song rendered */
MODPLAYER_API const char* ModGetTitle(void);

/* Offline rendering. ModRenderStart loads a module as ModPlay does without
 * opening a device; returns 1 when the module loaded, 0 otherwise. */
enum { MOD_BLOCK_FRAMES = 1024 };
MODPLAYER_API int ModRenderStart(const void* source, uint32_t length, uint32_t flags);
/* Renders the next block into `frames` (MOD_BLOCK_FRAMES interleaved
 * left/right samples). Returns the number of frames of song in it: 1024, or
 * fewer for the last block of a song started with mfNoLoop (the rest of that
 * block is silence), then 0 once the song has ended or nothing is loaded. */
MODPLAYER_API uint32_t ModRenderBlock(int16_t* frames);

#ifdef __cplusplus
}
#endif

#endif
