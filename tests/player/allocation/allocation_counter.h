// Counts heap allocations (malloc, calloc, realloc, the aligned ones and
// every operator new) made by chosen threads. The program that links
// allocation_counter.cpp replaces the allocator's entry points with counting
// ones that forward to glibc's own, so it cannot run under a sanitizer,
// which replaces them too.
#pragma once

#include <cstdint>

namespace allocation {

// Counts allocations made by the calling thread.
void CountThisThread(bool on);
// Counts allocations made by every thread that has not called
// CountThisThread or IgnoreThisThread.
void CountOtherThreads(bool on);
// The calling thread's allocations are never counted by CountOtherThreads.
void IgnoreThisThread();

uint64_t Counted();
void ResetCount();

}  // namespace allocation
