/*
 * Charges each block to a running total at its usable size and takes the same figure off on
 * release, so no size is stored.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> allocations{0};
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> heldAtMark{0};

}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    // malloc(0) may return null, which would pass for exhaustion.
    void* block = std::malloc(size ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    const std::size_t now = held += malloc_usable_size(block);
    std::size_t before = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads before, so the loop ends once another thread has stored a peak as
    // high.
    while (now > before && !peak.compare_exchange_weak(before, now)) {
    }
    return block;
}
void operator delete(void* block) noexcept {
    // Must come before free, while the block can still be measured.
    if (block != nullptr) held -= malloc_usable_size(block);
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace heap {

long long Allocations() { return allocations; }

void MarkPeak() {
    heldAtMark = held.load();
    peak = held.load();
}

std::size_t PeakSinceMark() { return peak - heldAtMark; }

}  // namespace heap
