// Where a steady riding frame of the gameplay scene spends its time, on a long road like the one the
// gameplay benchmarks ride: the frame split by system, and the interface's full layout that drawing
// asks for. Under callgrind, the BM_Profile benchmarks (steady frames, and Bullet's bare
// step of the same world) write their measured loops to a profile of their own, the numbered dump:
//   valgrind --tool=callgrind build/dev/bench/rr_bench --benchmark_filter=ProfileSteady
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/bench/lent_world.h"
#include "engine/core/input.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_controller.h"
#include "game/scenes/gameplay_scene.h"
#include "platform/prefs/memory_store.h"

// The profiling hooks are no-ops outside callgrind, and absent where valgrind is not installed.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(label)
#endif

namespace rr::game {
namespace {

// A straight road long enough to ride at top speed for as long as a benchmark runs.
struct Road {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("rr_breakdown_road_" + std::to_string(::getpid()));
    Road() {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "index.json") << R"({"format": 1, "classic": [{"file": "road.json", "timeLimit": 600}]})";
        std::string pieces;
        for (int i = 0; i < 60; ++i)
            pieces += R"({"name": "Road", "position": [0, -0.5, )" + std::to_string(40 + 100 * i) +
                      R"(], "size": [6, 1, 100], "layer": "ground"},)";
        std::ofstream(dir / "road.json") << R"({"format": 1, "name": "Road", "finish": [0, 0, 5900], "pieces": [)" << pieces
                                         << R"({"name": "Under", "shape": "empty", "position": [0, -12, 3000],
              "size": [80, 6, 6200], "trigger": true, "components": [{"type": "FailureTrigger"}]}]})";
    }
    ~Road() { std::filesystem::remove_all(dir); }
};

// Services run their hooks in the order they were made, so a pair made before and after the scene's
// own services brackets the physics step and the after-update and end-of-frame passes.
using Clock = std::chrono::steady_clock;
struct Stopwatches {
    Clock::time_point mark[3];
    double total[3] = {0, 0, 0};  // physics step, after update, end of frame; in seconds
    bool on = false;
};
template <bool kOpens>
struct Bracket : RuntimeService {
    static inline Stopwatches* watches = nullptr;
    explicit Bracket(Runtime&) {}
    void hit(int i) {
        if (!watches || !watches->on) return;
        if (kOpens)
            watches->mark[i] = Clock::now();
        else
            watches->total[i] += std::chrono::duration<double>(Clock::now() - watches->mark[i]).count();
    }
    void physicsStep(double) override { hit(0); }
    void afterUpdate() override { hit(1); }
    void endOfFrame() override { hit(2); }
};

struct SteadyRide {
    Road road;
    Runtime rt;
    platform::MemoryPreferenceStore store;
    GameplayScene scene;

    SteadyRide() {
        rt.service<Bracket<true>>();
        GamePlatform::current().setPrefs(&store);
        store.setInt("CurrentMode", mode::kClassic);
        store.setInt("CurrentLevel", 1);
        rt.batch([&] { scene = buildGameplay(rt, road.dir); });
        rt.service<Bracket<false>>();
        // Past the countdown and the first prompt, on the throttle up to top speed.
        rt.input().setKey(Key::W, true);
        for (int i = 0; i < 600; ++i) {
            if (GameObject* p = rt.find("TutorialsPanel"); p && p->activeInHierarchy()) rt.service<ui::UiSystem>().click(p);
            rt.frame(1.0 / 60);
        }
    }
    double z() { return scene.levelManager->MainRigidBody->position().z; }
};

void BM_ProfileSteadyFrames(benchmark::State& state) {
    SteadyRide r;
    CALLGRIND_ZERO_STATS;
    for (auto _ : state) r.rt.frame(1.0 / 60);
    CALLGRIND_DUMP_STATS_AT("steady frames");
    state.counters["z"] = r.z();
}
BENCHMARK(BM_ProfileSteadyFrames)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// A steady frame split by system: the physics service's step (syncing bodies, Bullet's step, writing
// poses back, comparing pairs and calling back), the services' after-update pass (interface,
// animators), their end-of-frame pass, and the rest (components' hooks, tweens, routines).
void BM_FrameBreakdown(benchmark::State& state) {
    SteadyRide r;
    Stopwatches w;
    Bracket<true>::watches = Bracket<false>::watches = &w;
    double frames = 0;
    Clock::time_point start = Clock::now();
    w.on = true;
    for (auto _ : state) {
        r.rt.frame(1.0 / 60);
        ++frames;
    }
    w.on = false;
    double all = std::chrono::duration<double>(Clock::now() - start).count();
    Bracket<true>::watches = Bracket<false>::watches = nullptr;
    auto us = [&](double seconds) { return seconds / frames * 1e6; };
    state.counters["physics_us"] = us(w.total[0]);
    state.counters["after_update_us"] = us(w.total[1]);
    state.counters["end_of_frame_us"] = us(w.total[2]);
    state.counters["rest_us"] = us(all - w.total[0] - w.total[1] - w.total[2]);
}
BENCHMARK(BM_FrameBreakdown)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(5);

// Bullet alone stepping the same bodies, as the gameplay benchmarks' bare side runs it, for
// instruction counts beside the steady frames.
void BM_ProfileBareSteps(benchmark::State& state) {
    SteadyRide r;
    bench::LentWorld bare(PhysicsWorld::of(r.rt), *r.scene.levelManager->MainRigidBody);
    CALLGRIND_ZERO_STATS;
    for (auto _ : state) bare.step();
    CALLGRIND_DUMP_STATS_AT("bare steps");
}
BENCHMARK(BM_ProfileBareSteps)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Laying the HUD out in full, as drawing a frame asks for.
void BM_BreakdownUiDrawList(benchmark::State& state) {
    SteadyRide r;
    ui::UiSystem& ui = r.rt.service<ui::UiSystem>();
    for (auto _ : state) benchmark::DoNotOptimize(ui.drawList().size());
}
BENCHMARK(BM_BreakdownUiDrawList)->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(3);

}  // namespace
}  // namespace rr::game
