// A course of 20,000 pieces, the most a course file may hold, built into a runtime and torn down again.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/runtime.h"
#include "game/content/course.h"
#include "game/scenes/course_builder.h"

namespace rr::bench {
namespace {

constexpr int kPieces = 20000;
constexpr double kStepFrame = 0.02;  // one physics step
constexpr int kSettleSteps = 6;

// Road slabs with their meshes and colliders, with a spinning sign on every tenth, a coin trigger on
// every twentieth and a loose crate on every fiftieth: the mix the shipped courses have, many times over.
// Without `physics` the same pieces are scenery only, which leaves the engine's own costs to see.
game::CourseSpec generatedCourse(bool physics) {
    game::CourseSpec plan;
    plan.file = "generated.json";
    plan.name = "Generated";
    plan.materials.push_back({"road", 0, Color{0.5f, 0.5f, 0.5f, 1}, ""});
    for (int i = 0; i < kPieces; ++i) {
        game::CoursePiece p;
        p.name = "Piece" + std::to_string(i);
        p.position = {float(i % 7) * 8, float(i % 5), float(i / 7) * 10};
        p.size = {6, 1, 10};
        p.material = "road";
        p.layer = 8;
        if (!physics) p.collider = "none";
        if (i % 10 == 0) p.components.push_back({"rotation", {{"y", true}, {"speed", 90.f}}, {}, {}, ""});
        if (physics && i % 20 == 0) {
            p.shape = "empty";
            p.trigger = true;
            p.components.push_back({"Goldcoin", {}, {}, {}, ""});
        }
        if (physics && i % 50 == 0) {
            p.body = true;
            p.mass = 10;
        }
        plan.pieces.push_back(std::move(p));
    }
    return plan;
}

struct CourseWorld {
    Runtime rt;
    GameObject& level = rt.createObject("Level");
    GameObject* course = nullptr;

    void build(const game::CourseSpec& plan) {
        game::CourseError err;
        if (!game::buildCourse(rt, plan, level.transform(), err)) throw std::runtime_error(err.message());
        course = &level.transform().child(0).gameObject();
        // Wakes the course; its colliders and bodies go into the physics world at the first step, and
        // its static pieces have settled in the broadphase a few steps later.
        for (int i = 0; i < kSettleSteps; ++i) rt.frame(kStepFrame);
    }
    void tearDown() {
        rt.destroy(*course);
        rt.frame(0);  // destroys at its end
        rt.frame(kStepFrame);  // and Bullet steps without the course
    }
};

void BM_BuildCourse20k(benchmark::State& state) {
    const game::CourseSpec plan = generatedCourse(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<CourseWorld>();
        state.ResumeTiming();
        world->build(plan);
        state.PauseTiming();
        world->tearDown();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildCourse20k)->ArgName("physics")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

void BM_TearDownCourse20k(benchmark::State& state) {
    const game::CourseSpec plan = generatedCourse(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<CourseWorld>();
        world->build(plan);
        state.ResumeTiming();
        world->tearDown();
        state.PauseTiming();
        benchmark::DoNotOptimize(world->level.transform().childCount());
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TearDownCourse20k)->ArgName("physics")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

}  // namespace
}  // namespace rr::bench
