/*
 * Replaces the C allocation entry points and the replaceable forms of operator new and delete with
 * versions that call Note and then forward to glibc's own __libc_* functions. Each thread keeps a
 * role: a counted thread always counts, an ignored one never does, and a thread that set nothing
 * counts only while countingOthers is on. The counter uses relaxed atomics because only its total
 * is read, once the measured work is done. Freeing is never counted.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
// The forwarding targets: calling malloc itself from the replacements would recurse into Note and
// never reach the allocator.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace allocation {
namespace {

// other is the default for every thread, and it follows countingOthers; counted and ignored are
// fixed by the thread's own calls.
enum class ThreadRole : uint8_t { other, counted, ignored };

std::atomic<uint64_t> counted{0};
std::atomic<bool> countingOthers{false};
// Initial-exec TLS of the program itself: reading it never allocates.
thread_local ThreadRole role = ThreadRole::other;

// Example: a fresh thread (other) with countingOthers false adds nothing; after
// CountOtherThreads(true) each of its allocations adds 1.
void Note() {
    const bool count = role == ThreadRole::counted ||
                       (role == ThreadRole::other && countingOthers.load(std::memory_order_relaxed));
    if (count) counted.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void CountThisThread(bool on) { role = on ? ThreadRole::counted : ThreadRole::ignored; }
// Changes only threads whose role is still other, so a thread that called IgnoreThisThread stays
// uncounted.
void CountOtherThreads(bool on) { countingOthers = on; }
void IgnoreThisThread() { role = ThreadRole::ignored; }
uint64_t Counted() { return counted; }
void ResetCount() { counted = 0; }

}  // namespace allocation

using allocation::Note;

extern "C" {

void* malloc(std::size_t size) {
    Note();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    Note();
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
    Note();
    return __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    Note();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Note();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    Note();
    void* result = __libc_memalign(alignment, size);
    // posix_memalign reports failure by its return value, leaving *block untouched; 12 is ENOMEM
    // as the comment says.
    if (result == nullptr) return 12;  // ENOMEM
    *block = result;
    return 0;
}

// Not counted: the tests count allocations, and a free would inflate that total.
void free(void* block) { __libc_free(block); }

}  // extern "C"

// Every form of operator new goes through the counting malloc above, so
// that an allocation inside the C++ library is seen as well.
namespace {

void* NewBlock(std::size_t size) {
    // A size of 0 becomes 1 so that an empty new gets a real block rather than a null that would
    // throw bad_alloc.
    void* block = malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* NewAlignedBlock(std::size_t size, std::align_val_t alignment) {
    // Goes through the counting aligned_alloc, so an aligned new is counted exactly once.
    void* block = aligned_alloc(static_cast<std::size_t>(alignment), size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size) { return NewBlock(size); }
void* operator new[](std::size_t size) { return NewBlock(size); }
// The nothrow forms return null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return malloc(size != 0 ? size : 1); }
void* operator new(std::size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return aligned_alloc(static_cast<std::size_t>(alignment), size != 0 ? size : 1);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return aligned_alloc(static_cast<std::size_t>(alignment), size != 0 ? size : 1);
}

// Every form of delete ends in free, because every block from new came from malloc or memalign,
// both of which __libc_free releases.
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, std::size_t) noexcept { free(block); }
void operator delete[](void* block, std::size_t) noexcept { free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete(void* block, std::align_val_t) noexcept { free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { free(block); }
