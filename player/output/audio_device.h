// The audio device the player streams to: one looping buffer, played from its
// first byte round and round, and a count of the bytes played.
//
// The operations are those the player calls, in the order it calls them:
// open, attachRing, start, position while playing, then stop, detachRing and
// close. Backends: the sound card through SDL or, on Windows, wave-out, and
// two for tests, a capture device driven by the test and a device that
// cannot open.
#pragma once

#include <cstdint>

namespace modplayer {

struct AudioDevice;

struct AudioBackend {
    // 48000 frames per second, signed 16-bit, stereo; null when no device
    // opens. (SDL_OpenAudioDevice)
    AudioDevice* (*open)();
    // Hands the device the one looping buffer it will play. (SDL: under the
    // device lock, for its callback)
    void (*attachRing)(AudioDevice* device, const void* ring, uint32_t bytes);
    // Starts playing the buffer from its first byte; false on failure.
    // (SDL_PauseAudioDevice(id, 0))
    bool (*start)(AudioDevice* device);
    // Bytes played since start, wrapping at 2^32. (SDL: counted by the callback)
    uint32_t (*position)(AudioDevice* device);
    // Stops playing. (SDL_PauseAudioDevice(id, 1))
    void (*stop)(AudioDevice* device);
    // Takes the buffer back. (SDL: under the device lock)
    void (*detachRing)(AudioDevice* device);
    // (SDL_CloseAudioDevice)
    void (*close)(AudioDevice* device);
};

// The sound card's backend on this system: wave-out on Windows
// (audio_device_waveout.h), else SDL (audio_device_sdl.h).
const AudioBackend& SystemAudioBackend();

// The backend ModPlay opens; the system's unless a test chose another.
const AudioBackend& CurrentAudioBackend();
void UseAudioBackend(const AudioBackend* backend);  // null: back to the system's

}  // namespace modplayer
