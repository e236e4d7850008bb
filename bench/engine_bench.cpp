/*
 * Times a 1/60 s frame of a runtime given no objects.
 */
#include <benchmark/benchmark.h>
#include "engine/core/runtime.h"
static void BM_Empty(benchmark::State& s) { rr::Runtime rt; for (auto _ : s) rt.frame(1.0/60); }
BENCHMARK(BM_Empty);
