// Counts the heap in use by wrapping the C library's allocator, so a benchmark can report the peak memory
// of an operation. Only the heap-counting benchmark program (qk_benchmarks_heap) has it.
#include "SideBySide.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

extern "C" {
// The C library's own entry points: the wrappers below must allocate through these, since malloc
// calling itself would recurse without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

// Counts the usable size, which can exceed the size asked for. Removed reads the same figure, so a
// block's entry and exit cancel out.
void Added(void* block) {
    if (!block) return;
    const std::size_t now =
        inUse.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) + malloc_usable_size(block);
    std::size_t high = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads high, so the loop ends once another thread has stored a peak at
    // least as large.
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
}

void Removed(void* block) {
    if (block) inUse.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    void* block = __libc_malloc(size);
    Added(block);
    return block;
}

void* calloc(std::size_t count, std::size_t size) {
    void* block = __libc_calloc(count, size);
    Added(block);
    return block;
}

void* realloc(void* block, std::size_t size) {
    const std::size_t before = block ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    // A failed resize leaves the old block in place and counted, while size 0 frees it and returns
    // null. Growing from 24 usable bytes to 40 takes off 24, then adds 40.
    if (moved || size == 0) inUse.fetch_sub(before, std::memory_order_relaxed);
    Added(moved);
    return moved;
}

void free(void* block) {
    // The size must be read while the block is still allocated.
    Removed(block);
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) {
    void* block = __libc_memalign(alignment, size);
    Added(block);
    return block;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* block = memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

}  // extern "C"

bool HeapCounted() {
    return true;
}

std::size_t HeapInUse() {
    return inUse.load(std::memory_order_relaxed);
}

std::size_t HeapPeak() {
    return peak.load(std::memory_order_relaxed);
}

void ResetHeapPeak() {
    // Starts from the present use, not 0: with 10 MB in use and a later rise to 14, HeapPeak gives
    // 14 and the caller subtracts its 10.
    peak.store(inUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
}
