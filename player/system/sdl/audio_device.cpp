// The sound card through SDL audio, on every system but Windows. SDL pulls sound from a callback on its
// own thread; the callback copies the looping buffer out round and round and
// counts the bytes it has handed out, which is the play position.
#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>
#include <new>

#include "output/audio_device.h"
#include "output/device_read.h"
#include "system/system.h"

namespace modplayer {

namespace {

// The record behind each handle this backend gives out. SDL's callback reads `ring` and
// `ringBytes` while holding the device lock, and attach and detach take that lock, so the callback
// never sees them change halfway through.
struct SdlDevice : AudioDevice {
    SDL_AudioDeviceID id = 0;
    const uint8_t* ring = nullptr;
    uint32_t ringBytes = 0;
    // The total number of bytes handed to SDL since the last start. It keeps counting past the end
    // of the ring, and the ring offset is this count modulo `ringBytes`.
    std::atomic<uint32_t> bytesPlayed{0};
};

SdlDevice* Own(AudioDevice* device) { return static_cast<SdlDevice*>(device); }

// Runs on SDL's audio thread. Without a ring it fills the request with silence and leaves the
// count as it was.
void FillFromRing(void* userdata, Uint8* stream, int length) {
    auto* device = static_cast<SdlDevice*>(userdata);
    if (device->ring == nullptr || device->ringBytes == 0) {
        std::memset(stream, 0, static_cast<std::size_t>(length));
        return;
    }
    uint32_t played = device->bytesPlayed.load(std::memory_order_relaxed);
    auto remaining = static_cast<uint32_t>(length);
    DeviceReadScope deviceRead;
    // Copies in pieces that wrap at the ring's end. For example, with ringBytes 8192, played 7000
    // and length 4096, it copies 1192 bytes from offset 7000, then 2904 bytes from offset 0, and
    // played ends at 11096.
    while (remaining > 0) {
        uint32_t offset = played % device->ringBytes;
        uint32_t piece = device->ringBytes - offset;
        if (piece > remaining) piece = remaining;
        std::memcpy(stream, device->ring + offset, piece);
        stream += piece;
        remaining -= piece;
        played += piece;
    }
    // This release store pairs with the acquire load in SdlPosition. Once another thread sees the
    // new count, the reads of the ring bytes up to that count are ordered before anything that
    // thread does next, such as refilling those bytes.
    device->bytesPlayed.store(played, std::memory_order_release);
}

// Each device takes its own reference on SDL's audio subsystem. Every failure path and SdlClose
// give that reference back.
AudioDevice* SdlOpen(uint32_t rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    auto* device = new (std::nothrow) SdlDevice;
    if (device == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate);
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    // 1024 frames per callback, which at 16-bit stereo is 4096 bytes.
    wanted.samples = 1024;
    wanted.callback = FillFromRing;
    wanted.userdata = device;
    // No changes allowed: SDL converts to whatever the hardware wants, so the
    // byte count stays one of the player's rate, 16-bit stereo.
    device->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device->id == 0) {
        delete device;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return device;
}

void SdlAttachRing(AudioDevice* opened, const void* ring, uint32_t bytes) {
    SdlDevice* device = Own(opened);
    if (device == nullptr) return;
    SDL_LockAudioDevice(device->id);
    device->ring = static_cast<const uint8_t*>(ring);
    device->ringBytes = bytes;
    SDL_UnlockAudioDevice(device->id);
}

// Fails when no ring is attached. The count is reset before unpausing, so the position is counted
// from the ring's first byte.
bool SdlStart(AudioDevice* opened) {
    SdlDevice* device = Own(opened);
    if (device == nullptr || device->ring == nullptr || device->ringBytes == 0) return false;
    device->bytesPlayed.store(0);
    SDL_PauseAudioDevice(device->id, 0);
    return true;
}

uint32_t SdlPosition(AudioDevice* opened) {
    SdlDevice* device = Own(opened);
    return device == nullptr ? 0 : device->bytesPlayed.load(std::memory_order_acquire);
}

void SdlStop(AudioDevice* opened) {
    if (SdlDevice* device = Own(opened)) SDL_PauseAudioDevice(device->id, 1);
}

// Once the lock is taken, no callback is in progress. Callbacks after this one play silence.
void SdlDetachRing(AudioDevice* opened) {
    SdlDevice* device = Own(opened);
    if (device == nullptr) return;
    SDL_LockAudioDevice(device->id);
    device->ring = nullptr;
    device->ringBytes = 0;
    SDL_UnlockAudioDevice(device->id);
}

// The SDL device is closed before the record is deleted, because the callback receives that record
// as its userdata.
void SdlClose(AudioDevice* opened) {
    SdlDevice* device = Own(opened);
    if (device == nullptr) return;
    SDL_CloseAudioDevice(device->id);
    delete device;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

constexpr AudioBackend kSdlAudioBackend = {SdlOpen, SdlAttachRing, SdlStart, SdlPosition,
                                           SdlStop, SdlDetachRing, SdlClose};

}  // namespace

const AudioBackend& SystemAudioBackend() { return kSdlAudioBackend; }

}  // namespace modplayer
