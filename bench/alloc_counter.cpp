#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free by design; GCC cannot see that once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<int64_t> gAllocations{0};

void* countedMalloc(size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
}  // namespace

void* operator new(size_t n) {
    if (void* p = countedMalloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (void* p = countedMalloc(n)) return p;
    throw std::bad_alloc();
}
// The no-throw forms (std::stable_sort's buffer) must come from malloc too, since delete frees.
void* operator new(size_t n, const std::nothrow_t&) noexcept { return countedMalloc(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return countedMalloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace rr::bench {
void countAllocations(bool on) { gCounting.store(on, std::memory_order_relaxed); }
int64_t allocationCount() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace rr::bench
