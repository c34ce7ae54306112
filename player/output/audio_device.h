// The audio device a player streams to: one looping buffer, played from its
// first byte round and round, and a count of the bytes played.
//
// The operations are those the player calls, in the order it calls them:
// open, attachRing, start, position while playing, then stop, detachRing and
// close. Backends: the sound card (system/sdl/audio_device.cpp, or on
// Windows system/win32/audio_device.cpp) and, for tests, a capture device
// driven by the test and a device that cannot open. Each keeps its own
// record behind AudioDevice.
#pragma once

#include <cstdint>

namespace modplayer {

// The device a backend opened; each backend derives its own record from it.
struct AudioDevice {};

struct AudioBackend {
    // `rate` frames per second, signed 16-bit, stereo; null when no device
    // opens. (SDL_OpenAudioDevice)
    AudioDevice* (*open)(uint32_t rate);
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

}  // namespace modplayer
