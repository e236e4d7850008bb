// The gameplay scene as the game runs it: a riding frame against Bullet alone stepping the same
// bodies with its default settings, building the scene with its course, and a whole course ridden
// headless.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/bench/alloc_counter.h"
#include "app/bench/lent_world.h"
#include "app/bench/ride.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/content/course.h"
#include "game/race/course_slot.h"
#include "game/race/level_manager.h"

namespace rr::bench {
namespace {

constexpr int kSteadyFrames = 3000;  // 50 s at top speed stays well inside the long road

void BM_RideGameplayFrame(benchmark::State& state) {
    LongRoad road;
    Ride r(road.dir);
    r.rideFor(kWarmUpFrames);
    int64_t allocations = allocationsDuring([&] {
        for (auto _ : state) r.rt.frame(1.0 / 60);
    });
    if (allocationsCounted()) state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["z"] = r.lm().MainRigidBody->position().z;
    state.counters["y"] = r.lm().MainRigidBody->position().y;
    state.counters["v"] = r.lm().MainRigidBody->velocity().length();
    btDiscreteDynamicsWorld& w = PhysicsWorld::of(r.rt).bullet();
    state.counters["pairs"] = w.getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs();
    state.counters["manifolds"] = w.getDispatcher()->getNumManifolds();
    state.counters["cleared_or_failed"] = r.lm().canClear && r.lm().canFail ? 0 : 1;
}
BENCHMARK(BM_RideGameplayFrame)->Unit(benchmark::kMicrosecond)->Iterations(kSteadyFrames)->Repetitions(5);

// The same bodies stepped by Bullet alone, in a world with Bullet's default settings: one 0.02 s step
// per frame, as 60 frames a second at time scale 1.2 ask for, without the game or the interface.
void BM_GameplayBarePhysicsStep(benchmark::State& state) {
    LongRoad road;
    Ride r(road.dir);
    r.rideFor(kWarmUpFrames);
    LentWorld bare(PhysicsWorld::of(r.rt), *r.lm().MainRigidBody);
    for (auto _ : state) bare.step();
    state.counters["bodies"] = double(bare.objects());
    state.counters["z"] = bare.carrier().getWorldTransform().getOrigin().z();
    state.counters["y"] = bare.carrier().getWorldTransform().getOrigin().y();
    state.counters["v"] = bare.carrier().getLinearVelocity().length();
    state.counters["pairs"] = bare.world().getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs();
    state.counters["manifolds"] = bare.world().getDispatcher()->getNumManifolds();
}
BENCHMARK(BM_GameplayBarePhysicsStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteadyFrames)->Repetitions(5);

// Scene 3 built with classic course 1, through the first frame that builds the course.
void BM_BuildGameplayScene(benchmark::State& state) {
    for (auto _ : state) {
        auto ride = std::make_unique<Ride>(game::courseDataDir());
        ride->rt.frame(1.0 / 60);
        benchmark::DoNotOptimize(ride->scene.classicSlots[0]->built);
        // Tearing the runtime down is not part of building.
        state.PauseTiming();
        ride.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildGameplayScene)->Unit(benchmark::kMillisecond)->Repetitions(3);

// Course 1 from the countdown to the clear; the rate is seconds of riding per second of wall time.
void BM_RideWholeCourse(benchmark::State& state) {
    int64_t frames = 0;
    bool cleared = true;
    for (auto _ : state) {
        CourseRun run = rideWholeCourse(1);
        cleared = cleared && run.cleared;
        frames += run.frames;
    }
    state.counters["cleared"] = cleared ? 1 : 0;
    state.counters["x_real_time"] = benchmark::Counter(double(frames) / 60, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RideWholeCourse)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace
}  // namespace rr::bench
