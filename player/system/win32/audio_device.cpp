// The sound card on Windows through wave-out: the ring goes to the device as
// one header that loops for ever, and the device's byte count is the play
// position.
#include <new>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>

#include "output/audio_device.h"
#include "system/system.h"

namespace modplayer {

namespace {

// The header is a member of a heap record, so it keeps one address from prepare through write to
// unprepare, while the driver holds a pointer to it.
struct WaveOutDevice : AudioDevice {
    HWAVEOUT handle = nullptr;
    WAVEHDR header{};
    // Also returned when a query fails or answers in a unit other than bytes.
    uint32_t lastPosition = 0;  // kept when the device cannot say
};

WaveOutDevice* Own(AudioDevice* device) { return static_cast<WaveOutDevice*>(device); }

constexpr DWORD kLoopForever = 0xFFFFFFFF;

// Asks for 16-bit stereo PCM: 4 bytes per frame, so 44100 Hz gives 176400 bytes per second.
// CALLBACK_NULL means no notifications are sent, and the position is polled instead.
AudioDevice* WaveOutOpen(uint32_t rate) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = rate;
    format.nAvgBytesPerSec = rate * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    HWAVEOUT handle = nullptr;
    if (waveOutOpen(&handle, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR || handle == nullptr)
        return nullptr;
    // If the record cannot be made, the opened handle is closed rather than left open.
    auto* device = new (std::nothrow) WaveOutDevice;
    if (device == nullptr) {
        waveOutClose(handle);
        return nullptr;
    }
    device->handle = handle;
    return device;
}

// waveOutPrepareHeader with the ring as one header that loops for ever.
void WaveOutAttachRing(AudioDevice* opened, const void* ring, uint32_t bytes) {
    WaveOutDevice* device = Own(opened);
    if (device == nullptr) return;
    // Clearing the header drops any flags left by an earlier prepare or play. BEGINLOOP and
    // ENDLOOP on this one header make it a loop by itself.
    device->header = WAVEHDR{};
    device->header.lpData = static_cast<LPSTR>(const_cast<void*>(ring));
    device->header.dwBufferLength = bytes;
    device->header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    device->header.dwLoops = kLoopForever;
    waveOutPrepareHeader(device->handle, &device->header, sizeof device->header);
}

// waveOutWrite
bool WaveOutStart(AudioDevice* opened) {
    WaveOutDevice* device = Own(opened);
    if (device == nullptr) return false;
    // A first position query that fails then reports 0 rather than a count from an earlier run.
    device->lastPosition = 0;
    return waveOutWrite(device->handle, &device->header, sizeof device->header) == MMSYSERR_NOERROR;
}

uint32_t WaveOutPosition(AudioDevice* opened) {
    WaveOutDevice* device = Own(opened);
    if (device == nullptr) return 0;
    MMTIME time{};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(device->handle, &time, sizeof time) == MMSYSERR_NOERROR && time.wType == TIME_BYTES)
        device->lastPosition = time.u.cb;
    return device->lastPosition;
}

// waveOutReset
void WaveOutStop(AudioDevice* opened) {
    // waveOutReset stops playback and returns the header to the caller. Call this before
    // WaveOutDetachRing, because a header still queued cannot be unprepared.
    WaveOutDevice* device = Own(opened);
    if (device != nullptr) waveOutReset(device->handle);
}

// waveOutUnprepareHeader
void WaveOutDetachRing(AudioDevice* opened) {
    WaveOutDevice* device = Own(opened);
    if (device != nullptr) waveOutUnprepareHeader(device->handle, &device->header, sizeof device->header);
}

// The handle is closed before the record holding its header is freed.
void WaveOutClose(AudioDevice* opened) {
    WaveOutDevice* device = Own(opened);
    if (device == nullptr) return;
    waveOutClose(device->handle);
    delete device;
}

constexpr AudioBackend kWaveOutAudioBackend = {WaveOutOpen, WaveOutAttachRing, WaveOutStart, WaveOutPosition,
                                               WaveOutStop, WaveOutDetachRing, WaveOutClose};

}  // namespace

const AudioBackend& SystemAudioBackend() { return kWaveOutAudioBackend; }

}  // namespace modplayer
