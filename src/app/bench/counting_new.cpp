// The replaced global allocator of the measuring build: every form of operator new and delete, plus
// Bullet's own allocator (which calls malloc directly, not operator new), so a frame's count misses
// neither the game's containers nor the physics engine's arrays. Built into the ramprider command and
// rr_bench only, never into a sanitizer build, whose own allocator must see every new and delete.
#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>
#include <new>

#include "app/bench/alloc_counter.h"

namespace {

void* counted(std::size_t n) {
    rr::bench::detail::noteAllocation();
    return std::malloc(n ? n : 1);
}

void* countedAligned(std::size_t n, std::align_val_t al) {
    rr::bench::detail::noteAllocation();
    std::size_t a = static_cast<std::size_t>(al);
    if (a < sizeof(void*)) a = sizeof(void*);
    void* p = nullptr;
    return ::posix_memalign(&p, a, n ? n : 1) == 0 ? p : nullptr;
}

void* bulletAlloc(std::size_t n) { return counted(n); }
void bulletFree(void* p) { std::free(p); }

// Bullet's allocator is switched before main, while nothing has come from it yet; its default is malloc
// and free too, so even a block from before the switch would be freed correctly.
[[maybe_unused]] const bool installed = [] {
    btAlignedAllocSetCustom(bulletAlloc, bulletFree);
    rr::bench::detail::replacedAllocatorLinked.store(true);
    return true;
}();

}  // namespace

// These pair malloc with free by design; GCC cannot see that once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = countedAligned(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = countedAligned(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return countedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return countedAligned(n, a); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
