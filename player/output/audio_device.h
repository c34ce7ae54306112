// The audio device the player streams to: one looping buffer, played from its
// first byte round and round, and a count of the bytes played.
//
// The operations are those the player calls, in the order it calls them:
// open, prepare, write (start), position while playing, then reset,
// unprepare and close. Backends: the sound card through SDL or, on Windows,
// wave-out, and two for tests, a capture device driven by the test and a
// device that cannot open.
#pragma once

#include <cstdint>

namespace modplayer {

struct AudioDevice;

struct AudioBackend {
    // 48000 frames per second, signed 16-bit, stereo; null when no device opens.
    AudioDevice* (*open)();
    // Hands the device the one looping buffer it will play.
    void (*prepare)(AudioDevice* device, const void* ring, uint32_t bytes);
    // Starts playing the buffer from its first byte; false on failure.
    bool (*write)(AudioDevice* device);
    // Bytes played since write, wrapping at 2^32.
    uint32_t (*position)(AudioDevice* device);
    void (*reset)(AudioDevice* device);
    void (*unprepare)(AudioDevice* device);
    void (*close)(AudioDevice* device);
};

extern const AudioBackend sdlAudioBackend;      // Linux and other systems
extern const AudioBackend waveOutAudioBackend;  // Windows

// The sound card's backend on this system: wave-out on Windows, else SDL.
const AudioBackend& SystemAudioBackend();

// The backend ModPlay opens; the system's unless a test chose another.
const AudioBackend& CurrentAudioBackend();
void UseAudioBackend(const AudioBackend* backend);  // null: back to the system's

}  // namespace modplayer
