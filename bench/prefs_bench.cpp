/*
 * Times one integer write and one integer read of a preference store, each benchmark on a fixture
 * of its own.
 */
#include <benchmark/benchmark.h>

#include "app/bench/prefs_fixture.h"

namespace {

// One committed integer write, as the game makes when coins change.
void BM_PrefsSetInt(benchmark::State& state) {
    rr::bench::BenchStore b;
    int32_t coins = 0;
    // Incrementing first makes every write carry a new value.
    for (auto _ : state) b.store->setInt("Coins", ++coins);
}
BENCHMARK(BM_PrefsSetInt)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetInt(benchmark::State& state) {
    rr::bench::BenchStore b;
    // Written beforehand so the timed reads find the key.
    b.store->setInt("Coins", 400);
    for (auto _ : state) benchmark::DoNotOptimize(b.store->getInt("Coins"));
}
BENCHMARK(BM_PrefsGetInt)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
