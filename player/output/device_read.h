// The device reads the ring buffer on its own, outside the program's memory
// model: the output thread only rewrites blocks the device has left, and the
// 15-block lead is all that separates the two. A race detector is told to
// ignore the device's reads for the duration of a DeviceReadScope.
#pragma once

namespace modplayer {

class DeviceReadScope {
public:
    DeviceReadScope();
    ~DeviceReadScope();
    DeviceReadScope(const DeviceReadScope&) = delete;
    DeviceReadScope& operator=(const DeviceReadScope&) = delete;
};

}  // namespace modplayer
