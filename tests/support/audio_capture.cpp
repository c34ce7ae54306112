/*
 * Implements the test backends as plain functions over one static capture device. Every backend
 * call and CaptureAdvance takes captureLock, except reading the position. The order open,
 * attachRing, start, CaptureAdvance, stop, detachRing, close is expected. Start fails without a
 * ring, and advancing does nothing unless the device is open and started. The counts in calls grow
 * across reopenings. The failing backend returns null from open, false from start and 0 as
 * position, and does nothing otherwise.
 */
#include "audio_capture.h"

#include "output/device_read.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace modplayer {

namespace {

struct CaptureDevice : AudioDevice {
    const uint8_t* ring = nullptr;
    uint32_t ringBytes = 0;
    bool started = false;
    // Atomic so that CapturePosition can read it without taking captureLock.
    std::atomic<uint32_t> bytesPlayed{0};
    std::vector<int16_t> captured;
    uint32_t rate = 0;
};

// Casts back to the one device type CaptureOpen hands out.
CaptureDevice* Own(AudioDevice* device) { return static_cast<CaptureDevice*>(device); }

std::mutex captureLock;  // between the test thread and the player's threads
CaptureDevice captureDevice;
bool captureOpen = false;
CaptureCalls calls{};
// Set by CaptureHoldPosition; while true, CapturePosition keeps waiting.
std::atomic<bool> positionHeld{false};

// Reopening resets ring, start flag, position and captured samples, but not the call counts.
AudioDevice* CaptureOpen(uint32_t rate) {
    std::lock_guard<std::mutex> hold(captureLock);
    ++calls.open;
    captureDevice.rate = rate;
    captureDevice.ring = nullptr;
    captureDevice.ringBytes = 0;
    captureDevice.started = false;
    captureDevice.bytesPlayed = 0;
    captureDevice.captured.clear();
    captureOpen = true;
    return &captureDevice;
}

void CaptureAttachRing(AudioDevice* opened, const void* ring, uint32_t bytes) {
    CaptureDevice* device = Own(opened);
    std::lock_guard<std::mutex> hold(captureLock);
    ++calls.attachRing;
    device->ring = static_cast<const uint8_t*>(ring);
    device->ringBytes = bytes;
}

bool CaptureStart(AudioDevice* opened) {
    CaptureDevice* device = Own(opened);
    std::lock_guard<std::mutex> hold(captureLock);
    ++calls.start;
    // Without an attached ring, start fails and started stays false.
    if (device->ring == nullptr) return false;
    device->started = true;
    return true;
}

uint32_t CapturePosition(AudioDevice* opened) {
    while (positionHeld) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Own(opened)->bytesPlayed.load();
}

void CaptureStop(AudioDevice* opened) {
    std::lock_guard<std::mutex> hold(captureLock);
    ++calls.stop;
    Own(opened)->started = false;
}

void CaptureDetachRing(AudioDevice* opened) {
    std::lock_guard<std::mutex> hold(captureLock);
    ++calls.detachRing;
    Own(opened)->ring = nullptr;
}

// Only clears captureOpen, so CapturedSamples still returns what was played until the next open.
void CaptureClose(AudioDevice*) {
    std::lock_guard<std::mutex> hold(captureLock);
    ++calls.close;
    captureOpen = false;
}

AudioDevice* FailingOpen(uint32_t) { return nullptr; }
void FailingPrepare(AudioDevice*, const void*, uint32_t) {}
bool FailingWrite(AudioDevice*) { return false; }
uint32_t FailingPosition(AudioDevice*) { return 0; }
void FailingNothing(AudioDevice*) {}

}  // namespace

const AudioBackend captureAudioBackend = {CaptureOpen, CaptureAttachRing, CaptureStart, CapturePosition,
                                          CaptureStop, CaptureDetachRing, CaptureClose};
const AudioBackend failingAudioBackend = {FailingOpen,    FailingPrepare, FailingWrite,  FailingPosition,
                                          FailingNothing, FailingNothing, FailingNothing};

void CaptureAdvance(uint32_t bytes) {
    std::lock_guard<std::mutex> hold(captureLock);
    CaptureDevice& device = captureDevice;
    if (!captureOpen || !device.started || device.ring == nullptr) return;
    uint32_t played = device.bytesPlayed.load();
    DeviceReadScope deviceRead;
    // Takes two bytes per sample, wrapping the offset modulo ringBytes. With a 65536-byte ring,
    // played = 65536 and i = 0 read offset 0 again. An odd byte count still copies a last whole
    // sample.
    for (uint32_t i = 0; i < bytes; i += 2) {
        int16_t value;
        std::memcpy(&value, device.ring + (played + i) % device.ringBytes, sizeof value);
        device.captured.push_back(value);
    }
    // Stored after the copy, so a reader of the position never sees bytes that are not yet
    // captured.
    device.bytesPlayed.store(played + bytes);
}

void CaptureHoldPosition(bool held) { positionHeld = held; }

std::vector<int16_t> CapturedSamples() {
    std::lock_guard<std::mutex> hold(captureLock);
    // Returns a copy taken under the lock, so the caller's vector does not change as playing goes
    // on.
    return captureDevice.captured;
}

uint32_t CaptureRate() {
    std::lock_guard<std::mutex> hold(captureLock);
    return captureDevice.rate;
}

bool CaptureIsOpen() {
    std::lock_guard<std::mutex> hold(captureLock);
    return captureOpen;
}

CaptureCalls CaptureCallCounts() {
    std::lock_guard<std::mutex> hold(captureLock);
    return calls;
}

}  // namespace modplayer
