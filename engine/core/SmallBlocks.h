// SmallBlocks: the memory of nodes and components, which a model opens by the hundred thousand.
//
// Blocks of up to kLargest bytes come from free lists, one per multiple of 16 bytes, filled from
// 64 KiB slabs; a freed block goes back to its list for the next object of that size. Slabs are
// kept for the program's life, so a closed model's nodes leave memory that only later nodes and
// components reuse. Lists are per thread (a block may be freed on another thread than the one
// that took it). Larger or over-aligned objects, and address-sanitizer builds, use the heap.
#pragma once

#include <cstddef>
#include <new>

namespace engine::SmallBlocks {

inline constexpr size_t kLargest = 512;

void* Allocate(size_t bytes);
void Free(void* block, size_t bytes) noexcept;

} // namespace engine::SmallBlocks

// In a class body: new and delete of the class and of every class derived from it go through
// SmallBlocks (delete sees the most derived size, as the destructor is virtual or the class final).
#define ENGINE_SMALL_BLOCKS                                                                                  \
    static void* operator new(size_t bytes) {                                                                \
        return ::engine::SmallBlocks::Allocate(bytes);                                                       \
    }                                                                                                        \
    static void operator delete(void* block, size_t bytes) noexcept {                                        \
        ::engine::SmallBlocks::Free(block, bytes);                                                           \
    }                                                                                                        \
    static void* operator new(size_t bytes, std::align_val_t align) {                                        \
        return ::operator new(bytes, align);                                                                 \
    }                                                                                                        \
    static void operator delete(void* block, size_t, std::align_val_t align) noexcept {                      \
        ::operator delete(block, align);                                                                     \
    }
