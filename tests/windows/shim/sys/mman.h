// The anonymous mappings the player's tests make (big zero-filled blocks that
// are given back whole), for their Windows build: VirtualAlloc and
// VirtualFree in place of mmap and munmap.
#pragma once

#include <cstddef>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#define PROT_READ 1
#define PROT_WRITE 2
#define MAP_PRIVATE 2
#define MAP_ANONYMOUS 0x20
#define MAP_FAILED (reinterpret_cast<void*>(-1))

inline void* mmap(void* /*address*/, std::size_t size, int /*protection*/, int /*flags*/, int /*fd*/, long /*offset*/) {
    void* block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    return block != nullptr ? block : MAP_FAILED;
}

inline int munmap(void* address, std::size_t /*size*/) { return VirtualFree(address, 0, MEM_RELEASE) ? 0 : -1; }
