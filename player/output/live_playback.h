// Live playback of a player: its song rendered block by block into the
// ring, which the sound card plays round and round, by an output thread that
// stays 15 blocks ahead of what is heard.
#pragma once

#include <cstdint>

#include "output/mod_player.h"

namespace modplayer {

enum class LiveStart { started, noDevice, noThread };

// Opens the player's audio device at its rate; null when none opens.
AudioDevice* OpenDevice(ModPlayer& player);

// With the device open (or not, and then it fails): hands it the ring,
// renders the whole ring from where the song stands, starts the device and
// the output thread. On failure the caller stops the player.
LiveStart BeginLive(ModPlayer& player);

// Brings the player to rest from any state: the output thread stopped and
// waited for, the device closed, the song kept. False when the output thread
// did not end within the stop wait bound: nothing it uses may then be
// released, and the next stop waits again.
bool StopLive(ModPlayer& player);

// True from a successful BeginLive until StopLive, also after the song has
// played out and the output thread has let go of the device.
bool PlaysLive(const ModPlayer& player);

// Renders ring block `renderBlock` and moves `renderBlock` on. Returns the
// number of frames of the block that hold sound: kBlockFrames, fewer in the
// block where the song ends (the rest is silence), 0 once it has ended (the
// block is then silence). A paused block is silence in full and counts as
// kBlockFrames.
uint32_t RenderRingBlock(ModPlayer& player);

}  // namespace modplayer
