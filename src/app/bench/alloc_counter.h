#pragma once
// Counts the program's heap allocations while counting is switched on, for the measurements that
// promise a riding frame without any. The count is only real in a build that links the replaced
// global allocator (the RAMPRIDER_COUNT_ALLOCS option: the ramprider command and rr_bench); anywhere
// else it stays at zero and `allocationsCounted()` says so, so no figure claims a count it never made.
#include <atomic>
#include <cstdint>

namespace rr::bench {

namespace detail {
// Constant-initialised, so they are ready before any static constructor allocates.
inline std::atomic<bool> counting{false};
inline std::atomic<int64_t> allocations{0};
inline std::atomic<bool> replacedAllocatorLinked{false};

inline void noteAllocation() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

inline void countAllocations(bool on) { detail::counting.store(on, std::memory_order_relaxed); }
inline int64_t allocationCount() { return detail::allocations.load(std::memory_order_relaxed); }
/// True when this program's operator new (and Bullet's allocator) report to the counter.
inline bool allocationsCounted() { return detail::replacedAllocatorLinked.load(std::memory_order_relaxed); }

/// Allocations made by `f`, counted from a switched-on counter.
template <class F>
int64_t allocationsDuring(F&& f) {
    countAllocations(true);
    int64_t before = allocationCount();
    f();
    int64_t n = allocationCount() - before;
    countAllocations(false);
    return n;
}

}  // namespace rr::bench
