// What one fuzz input does to the player, shared by the fuzz harnesses and
// the test that replays the inputs that once broke it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzing {

// Loads the bytes as a module from memory, renders a second, jumps to order
// 3, renders another second and stops.
void PlayFromMemory(const uint8_t* data, std::size_t size);

// The same through a file holding the bytes.
void PlayFromFile(const uint8_t* data, std::size_t size);

// Drives a player of the C interface: the last 16 bytes choose its settings
// and a script of reads of many sizes, seeks, mutes and questions; all the
// bytes are the module (what follows a module does not change it).
void DrivePlayer(const uint8_t* data, std::size_t size);

}  // namespace fuzzing
