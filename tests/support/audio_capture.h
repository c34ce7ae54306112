// Audio devices without a sound card, for tests: a capture device that plays
// only when the test says so and keeps what it played, and a device that
// never opens. A test hands one to a player as its output.backend. There is
// one capture device: one player at a time plays on it.
#pragma once

#include <cstdint>
#include <vector>

#include "output/audio_device.h"

namespace modplayer {

extern const AudioBackend captureAudioBackend;
extern const AudioBackend failingAudioBackend;

// Plays `bytes` more of the looping buffer: appends them to the capture and
// moves the position on. Does nothing unless the device is open and started.
void CaptureAdvance(uint32_t bytes);
// While held, asking the device for its position blocks until it is let go,
// as a device that hangs would: the output thread then cannot end.
void CaptureHoldPosition(bool held);
// What has been played since the device was last opened.
std::vector<int16_t> CapturedSamples();
// The rate the device was last opened at.
uint32_t CaptureRate();
bool CaptureIsOpen();
// How often each operation ran since the program started.
struct CaptureCalls {
    int open, attachRing, start, stop, detachRing, close;
};
CaptureCalls CaptureCallCounts();

}  // namespace modplayer
