/*
 * Serves small blocks without a heap call each: Allocate rounds the size up to a class, pops that
 * class's list and otherwise cuts from the current slab. Free pushes the block back and must get
 * the size it was allocated with, as that alone selects the list or the heap.
 */
#include "engine/core/SmallBlocks.h"

#include <cstdint>

namespace engine::SmallBlocks {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_SMALL_BLOCKS_ON_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ENGINE_SMALL_BLOCKS_ON_HEAP)

void* Allocate(size_t bytes) {
    return ::operator new(bytes);
}
void Free(void* block, size_t) noexcept {
    ::operator delete(block);
}

#else

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = kLargest / kGrain;
constexpr size_t kSlab = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Lists {
    FreeBlock* free[kClasses + 1] = {};
    char* bump = nullptr;
    char* end = nullptr;
};

thread_local Lists lists;

size_t ClassOf(size_t bytes) {
    // 1 to 16 bytes give class 1, 17 gives 2 and 512 gives 32, the last class.
    return (bytes + kGrain - 1) / kGrain;
}

} // namespace

void* Allocate(size_t bytes) {
    const size_t c = ClassOf(bytes);
    if (bytes == 0 || c > kClasses) return ::operator new(bytes);
    Lists& l = lists;
    if (FreeBlock* b = l.free[c]) {
        l.free[c] = b->next;
        return b;
    }
    const size_t size = c * kGrain;
    // Both pointers start null, so the first request finds 0 bytes left and opens a slab.
    if (size_t(l.end - l.bump) < size) {
        // What is left of the old slab is too small for this size and stays unused.
        l.bump = static_cast<char*>(::operator new(kSlab));
        l.end = l.bump + kSlab;
    }
    void* block = l.bump;
    l.bump += size;
    return block;
}

void Free(void* block, size_t bytes) noexcept {
    if (!block) return;
    const size_t c = ClassOf(bytes);
    if (bytes == 0 || c > kClasses) {
        ::operator delete(block);
        return;
    }
    Lists& l = lists;
    auto* b = static_cast<FreeBlock*>(block);
    // The link is stored in the freed block itself, so the lists need no memory of their own.
    b->next = l.free[c];
    l.free[c] = b;
}

#endif

} // namespace engine::SmallBlocks
