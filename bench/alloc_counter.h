#pragma once
// Counts the program's heap allocations (every operator new) while counting is switched on, for the
// benchmarks that promise a frame without any. The replacement operators live in physics_bench.cpp.
#include <cstdint>

namespace rr::bench {

void countAllocations(bool on);
int64_t allocationCount();

}  // namespace rr::bench
