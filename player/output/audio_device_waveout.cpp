// The sound card on Windows through wave-out: the ring goes to the device as
// one header that loops for ever, and the device's byte count is the play
// position.
#include <new>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>

#include "output/audio_device_waveout.h"

namespace modplayer {

// One opened wave-out device; the header lives here because the device keeps reading it for as
// long as the ring plays.
struct AudioDevice {
    HWAVEOUT handle = nullptr;
    WAVEHDR header{};
    uint32_t lastPosition = 0;  // kept when the device cannot say
};

namespace {

constexpr DWORD kLoopForever = 0xFFFFFFFF;

// Opens the default device for 48 kHz 16-bit stereo, 4 bytes a frame, without notifications, so
// the position is polled; if the record cannot be allocated, the handle is closed again.
AudioDevice* WaveOutOpen() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 48000;
    format.nAvgBytesPerSec = 48000 * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    HWAVEOUT handle = nullptr;
    if (waveOutOpen(&handle, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR || handle == nullptr)
        return nullptr;
    auto* device = new (std::nothrow) AudioDevice;
    if (device == nullptr) {
        waveOutClose(handle);
        return nullptr;
    }
    device->handle = handle;
    return device;
}

// waveOutPrepareHeader with the ring as one header that loops for ever.
void WaveOutAttachRing(AudioDevice* device, const void* ring, uint32_t bytes) {
    if (device == nullptr) return;
    // Cleared first so nothing from an earlier attach stays in the header.
    device->header = WAVEHDR{};
    device->header.lpData = static_cast<LPSTR>(const_cast<void*>(ring));
    device->header.dwBufferLength = bytes;
    device->header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    device->header.dwLoops = kLoopForever;
    waveOutPrepareHeader(device->handle, &device->header, sizeof device->header);
}

// waveOutWrite
bool WaveOutStart(AudioDevice* device) {
    if (device == nullptr) return false;
    // Cleared so a failed query right after start reports 0, not the last run's count.
    device->lastPosition = 0;
    return waveOutWrite(device->handle, &device->header, sizeof device->header) == MMSYSERR_NOERROR;
}

uint32_t WaveOutPosition(AudioDevice* device) {
    if (device == nullptr) return 0;
    MMTIME time{};
    time.wType = TIME_BYTES;
    // A failed query, or one answered in units other than bytes, leaves the previous value.
    if (waveOutGetPosition(device->handle, &time, sizeof time) == MMSYSERR_NOERROR && time.wType == TIME_BYTES)
        device->lastPosition = time.u.cb;
    // u.cb is a 32-bit count, so the value wraps at 2^32 as AudioBackend::position expects.
    return device->lastPosition;
}

// waveOutReset
void WaveOutStop(AudioDevice* device) {
    // Stops playing and hands the header back, so WaveOutDetachRing can unprepare it.
    if (device != nullptr) waveOutReset(device->handle);
}

// waveOutUnprepareHeader
void WaveOutDetachRing(AudioDevice* device) {
    if (device != nullptr) waveOutUnprepareHeader(device->handle, &device->header, sizeof device->header);
}

void WaveOutClose(AudioDevice* device) {
    if (device == nullptr) return;
    waveOutClose(device->handle);
    delete device;
}

}  // namespace

// Listed in the order of the AudioBackend fields.
const AudioBackend waveOutAudioBackend = {WaveOutOpen, WaveOutAttachRing, WaveOutStart, WaveOutPosition,
                                          WaveOutStop, WaveOutDetachRing, WaveOutClose};

const AudioBackend& SystemAudioBackend() { return waveOutAudioBackend; }

}  // namespace modplayer
