// One physics step of the bike-like rig (app/bench/physics_rig.h) through the game's physics and
// through a bare Bullet loop, with the heap allocations a step makes.
#include <benchmark/benchmark.h>

#include "app/bench/alloc_counter.h"
#include "app/bench/physics_rig.h"

namespace {

template <class Rig>
void run(benchmark::State& state, Rig& rig) {
    for (int i = 0; i < 200; ++i) rig.step();  // warm-up: pairs, pools and caches settle
    int grounded = 0;
    int64_t allocs = rr::bench::allocationsDuring([&] {
        for (auto _ : state) grounded += rig.step();
    });
    benchmark::DoNotOptimize(grounded);
    state.counters["grounded"] = benchmark::Counter(grounded, benchmark::Counter::kAvgIterations);
    if (rr::bench::allocationsCounted())
        state.counters["allocs"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
}

void BM_PhysicsStepWrapper(benchmark::State& state) {
    rr::bench::WrapperRig rig(int(state.range(0)));
    run(state, rig);
}
void BM_PhysicsStepBareDefault(benchmark::State& state) {
    rr::bench::BareRig rig(int(state.range(0)), false);
    run(state, rig);
}
void BM_PhysicsStepBareTuned(benchmark::State& state) {
    rr::bench::BareRig rig(int(state.range(0)), true);
    run(state, rig);
}

}  // namespace

BENCHMARK(BM_PhysicsStepWrapper)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepBareDefault)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepBareTuned)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
