// The sound card through SDL audio. SDL pulls sound from a callback on its
// own thread; the callback copies the looping buffer out round and round and
// counts the bytes it has handed out, which is the play position.
#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>
#include <new>

#include "output/audio_device_sdl.h"
#include "output/device_read.h"

namespace modplayer {

// One opened device: ring and ringBytes change only under the device lock, so the callback always
// sees a matching pair.
struct AudioDevice {
    SDL_AudioDeviceID id = 0;
    const uint8_t* ring = nullptr;
    uint32_t ringBytes = 0;
    // Bytes the callback has handed out, wrapping at 2^32; zeroed by SdlStart before unpausing.
    std::atomic<uint32_t> bytesPlayed{0};
};

namespace {

// Runs on SDL's thread. Without a ring it gives silence and keeps the count. Copies stop at the
// ring's end and resume at offset 0: with 8192 ring bytes, 8000 already played and a 4096-byte
// request, 192 bytes come from offset 8000, then 3904 from offset 0, and the count becomes 12096.
void FillFromRing(void* userdata, Uint8* stream, int length) {
    auto* device = static_cast<AudioDevice*>(userdata);
    if (device->ring == nullptr || device->ringBytes == 0) {
        std::memset(stream, 0, static_cast<std::size_t>(length));
        return;
    }
    uint32_t played = device->bytesPlayed.load(std::memory_order_relaxed);
    auto remaining = static_cast<uint32_t>(length);
    DeviceReadScope deviceRead;
    while (remaining > 0) {
        uint32_t offset = played % device->ringBytes;
        uint32_t piece = device->ringBytes - offset;
        if (piece > remaining) piece = remaining;
        std::memcpy(stream, device->ring + offset, piece);
        stream += piece;
        remaining -= piece;
        played += piece;
    }
    // Release pairs with the acquire load in SdlPosition, so a reader sees the count only after
    // its bytes were copied.
    device->bytesPlayed.store(played, std::memory_order_release);
}

AudioDevice* SdlOpen() {
    // Each successful open holds one init of the audio subsystem; every failure path below, and
    // SdlClose, quits it once.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    auto* device = new (std::nothrow) AudioDevice;
    if (device == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = FillFromRing;
    wanted.userdata = device;
    // No changes allowed: SDL converts to whatever the hardware wants, so the
    // byte count stays one of 48 kHz 16-bit stereo.
    device->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device->id == 0) {
        delete device;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return device;
}

void SdlAttachRing(AudioDevice* device, const void* ring, uint32_t bytes) {
    if (device == nullptr) return;
    // Locked so the callback never runs between the two stores.
    SDL_LockAudioDevice(device->id);
    device->ring = static_cast<const uint8_t*>(ring);
    device->ringBytes = bytes;
    SDL_UnlockAudioDevice(device->id);
}

bool SdlStart(AudioDevice* device) {
    // Refuses to start with no ring attached.
    if (device == nullptr || device->ring == nullptr || device->ringBytes == 0) return false;
    device->bytesPlayed.store(0);
    SDL_PauseAudioDevice(device->id, 0);
    return true;
}

uint32_t SdlPosition(AudioDevice* device) {
    return device == nullptr ? 0 : device->bytesPlayed.load(std::memory_order_acquire);
}

// Pausing keeps the ring and the count; the next start zeroes the count.
void SdlStop(AudioDevice* device) {
    if (device != nullptr) SDL_PauseAudioDevice(device->id, 1);
}

void SdlDetachRing(AudioDevice* device) {
    if (device == nullptr) return;
    SDL_LockAudioDevice(device->id);
    device->ring = nullptr;
    device->ringBytes = 0;
    SDL_UnlockAudioDevice(device->id);
}

void SdlClose(AudioDevice* device) {
    if (device == nullptr) return;
    // Closed before delete, so the callback can no longer touch the record.
    SDL_CloseAudioDevice(device->id);
    delete device;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

const AudioBackend sdlAudioBackend = {SdlOpen, SdlAttachRing, SdlStart, SdlPosition, SdlStop, SdlDetachRing, SdlClose};

const AudioBackend& SystemAudioBackend() { return sdlAudioBackend; }

}  // namespace modplayer
