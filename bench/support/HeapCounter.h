#pragma once
// Counts every global operator new of a benchmark program, so a benchmark can report heap
// allocations per frame. Include it in exactly one file of each program: it replaces the
// global allocation functions. Counting is off under the sanitizers, which own the allocator.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VX_COUNT_HEAP 0
#else
#define VX_COUNT_HEAP 1
#endif

namespace benchheap {
inline std::atomic<uint64_t> newCalls{0};
/// Calls of operator new so far.
inline uint64_t NewCalls() {
    return newCalls.load(std::memory_order_relaxed);
}
}  // namespace benchheap

#if VX_COUNT_HEAP
[[gnu::noinline]] void* operator new(size_t n) {
    benchheap::newCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    return operator new(n);
}
// Out of line: inlined into a new-expression, GCC would flag free() as a mismatched delete.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
#endif
