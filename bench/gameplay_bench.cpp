// The gameplay scene as the game runs it: a riding frame against the bare physics step of the same
// bodies, building the scene with its course, and a whole course ridden headless.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <string>

#include "alloc_counter.h"
#include "engine/core/input.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_system.h"
#include "game/content/course.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_controller.h"
#include "game/scenes/gameplay_scene.h"
#include "platform/prefs/memory_store.h"

namespace rr::game {
namespace {

/// A long straight course in 100 m pieces, so a benchmark can ride steadily for as long as it runs.
struct LongRoad {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("rr_bench_road_" + std::to_string(::getpid()));
    LongRoad() {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "index.json") << R"({"format": 1, "classic": [{"file": "road.json", "timeLimit": 600}]})";
        std::string pieces;
        for (int i = 0; i < 60; ++i)
            pieces += R"({"name": "Road", "position": [0, -0.5, )" + std::to_string(40 + 100 * i) +
                      R"(], "size": [6, 1, 100], "layer": "ground"},)";
        std::ofstream(dir / "road.json") << R"({"format": 1, "name": "Road", "finish": [0, 0, 5900], "pieces": [)" << pieces
                                         << R"({"name": "Under", "shape": "empty", "position": [0, -12, 3000],
              "size": [80, 6, 6200], "trigger": true, "components": [{"type": "FailureTrigger"}]},
             {"name": "Finish", "shape": "empty", "position": [0, 2, 5900], "size": [8, 4, 1], "trigger": true,
              "components": [{"type": "ClearTrigger"}]}]})";
    }
    ~LongRoad() { std::filesystem::remove_all(dir); }
};

struct Ride {
    Runtime rt;
    platform::MemoryPreferenceStore store;
    GameplayScene scene;

    explicit Ride(const std::filesystem::path& courses, int level = 1) {
        GamePlatform::current().setPrefs(&store);
        store.setInt("CurrentMode", mode::kClassic);
        store.setInt("CurrentLevel", level);
        rt.batch([&] { scene = buildGameplay(rt, courses); });
    }
    LevelManager& lm() { return *scene.levelManager; }

    /// Full throttle, and a lean toward level while both wheels are off the ground.
    void rideFrame() {
        BikeController& b = *lm().bikeControllerScript;
        rt.input().setKey(Key::W, true);
        bool air = !b.isBackGround && !b.isFrontGround;
        float nose = 0;
        if (air) {
            Rigidbody& body = *lm().MainRigidBody;
            nose = body.transform().forward().y - 0.25f * body.angularVelocity().x;
        }
        rt.input().setKey(Key::A, air && nose < -0.05f);
        rt.input().setKey(Key::D, air && nose > 0.05f);
        // The first level's prompts freeze the ride until they are tapped.
        if (GameObject* p = rt.find("TutorialsPanel"); p && p->activeInHierarchy()) rt.service<ui::UiSystem>().click(p);
        rt.frame(1.0 / 60);
    }
};

constexpr int kSteadyFrames = 3000;  // 50 s at top speed stays well inside the long road

// Past the countdown and up to top speed, so the frames measured are the steady ones.
void warmUp(Ride& r) {
    for (int i = 0; i < 600; ++i) r.rideFrame();
}

void BM_RideGameplayFrame(benchmark::State& state) {
    LongRoad road;
    Ride r(road.dir);
    warmUp(r);
    bench::countAllocations(true);
    int64_t before = bench::allocationCount();
    for (auto _ : state) r.rt.frame(1.0 / 60);
    int64_t allocations = bench::allocationCount() - before;
    bench::countAllocations(false);
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["z"] = r.lm().MainRigidBody->position().z;
    state.counters["cleared_or_failed"] = r.lm().canClear && r.lm().canFail ? 0 : 1;
}
BENCHMARK(BM_RideGameplayFrame)->Unit(benchmark::kMicrosecond)->Iterations(kSteadyFrames)->Repetitions(5);

// The same bodies stepped by Bullet alone: one 0.02 s step per frame, as 60 frames a second at time
// scale 1.2 ask for, without the game, the triggers or the interface.
void BM_GameplayBarePhysicsStep(benchmark::State& state) {
    LongRoad road;
    Ride r(road.dir);
    warmUp(r);
    btDiscreteDynamicsWorld& world = PhysicsWorld::of(r.rt).bullet();
    // Without the game's throttle and extra gravity the bike would soon come to rest and Bullet would
    // put it to sleep; the bodies stay awake, as they are while riding.
    for (int i = 0; i < world.getNumCollisionObjects(); ++i)
        if (btRigidBody* b = btRigidBody::upcast(world.getCollisionObjectArray()[i]); b && !b->isStaticObject())
            b->setActivationState(DISABLE_DEACTIVATION);
    for (auto _ : state) world.stepSimulation(0.02f, 1, 0.02f);
    state.counters["bodies"] = double(world.getNumCollisionObjects());
}
BENCHMARK(BM_GameplayBarePhysicsStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteadyFrames)->Repetitions(5);

// Scene 3 built with classic course 1, through the first frame that builds the course.
void BM_BuildGameplayScene(benchmark::State& state) {
    for (auto _ : state) {
        auto ride = std::make_unique<Ride>(courseDataDir());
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
        Ride r(courseDataDir());
        bool started = false;
        int f = 0;
        for (; f < 60 * 60 && !(started && !r.lm().canClear); ++f) {
            r.rideFrame();
            started = started || r.lm().canStartTimer;
        }
        cleared = cleared && r.store.getInt("UnlockedLevels", 1) == 2;
        frames += f;
    }
    state.counters["cleared"] = cleared ? 1 : 0;
    state.counters["x_real_time"] = benchmark::Counter(double(frames) / 60, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RideWholeCourse)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace
}  // namespace rr::game
