/*
 * Checks the song arena through HeapCreate, HeapAlloc and HeapDestroy. Blocks come back zeroed,
 * aligned to max_align_t and not overlapping. Requests past kSongMemoryBudget fail without
 * spoiling later ones, and a null heap yields null. Under AddressSanitizer, the byte just past
 * each block is poisoned.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "song/heap.h"

using namespace modplayer;

TEST(Arena, BlocksAreZeroedAlignedAndDistinct) {
    Heap* heap = HeapCreate();
    ASSERT_NE(heap, nullptr);
    // A 13-byte block, a 200000-byte one and a 7-byte one: the last shows the arena still hands
    // out aligned, zeroed memory after a large request.
    auto* small = static_cast<unsigned char*>(HeapAlloc(heap, 13));
    auto* big = static_cast<unsigned char*>(HeapAlloc(heap, 200000));
    auto* after = static_cast<unsigned char*>(HeapAlloc(heap, 7));
    ASSERT_TRUE(small && big && after);
    for (auto* block : {small, big, after})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(small[i], 0);
    for (int i = 0; i < 200000; ++i) ASSERT_EQ(big[i], 0);
    // Writing the last byte of the first block must not show in the third, so blocks do not
    // overlap.
    small[12] = 1;
    EXPECT_EQ(after[0], 0);
    EXPECT_NE(after, small + 12);
    HeapDestroy(heap);
}

TEST(Arena, RefusesWhatExceedsTheBudget) {
    Heap* heap = HeapCreate();
    // One byte over the budget fails at once. After half the budget is taken, half plus 4096 more
    // no longer fits, yet 100 bytes still do, so a refusal leaves the heap usable.
    EXPECT_EQ(HeapAlloc(heap, kSongMemoryBudget + 1), nullptr);
    ASSERT_NE(HeapAlloc(heap, kSongMemoryBudget / 2), nullptr);
    EXPECT_EQ(HeapAlloc(heap, kSongMemoryBudget / 2 + 4096), nullptr);
    EXPECT_NE(HeapAlloc(heap, 100), nullptr);
    HeapDestroy(heap);
}

TEST(Arena, NullHeapGivesNothing) {
    EXPECT_EQ(HeapAlloc(nullptr, 8), nullptr);
    // Destroying a null heap must be allowed.
    HeapDestroy(nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang reports the sanitizer through __has_feature
// instead.
#define ARENA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARENA_TEST_ASAN 1
#endif
#endif

#ifdef ARENA_TEST_ASAN
#include <sanitizer/asan_interface.h>

// Blocks share chunks, so the sanitizer sees an overrun into the next block
// only through the gap the arena poisons after each one.
TEST(Arena, SanitizerSeesTheBytesAfterEveryBlock) {
    Heap* heap = HeapCreate();
    auto* small = static_cast<char*>(HeapAlloc(heap, 13));
    auto* next = static_cast<char*>(HeapAlloc(heap, 40));
    auto* big = static_cast<char*>(HeapAlloc(heap, 200001));
    // Each block's last byte stays addressable and the next one is poisoned. The odd sizes 13 and
    // 200001 make blocks end off any alignment boundary.
    EXPECT_FALSE(__asan_address_is_poisoned(small + 12));
    EXPECT_TRUE(__asan_address_is_poisoned(small + 13));
    EXPECT_FALSE(__asan_address_is_poisoned(next + 39));
    EXPECT_TRUE(__asan_address_is_poisoned(next + 40));
    EXPECT_FALSE(__asan_address_is_poisoned(big + 200000));
    EXPECT_TRUE(__asan_address_is_poisoned(big + 200001));
    HeapDestroy(heap);
}
#endif
