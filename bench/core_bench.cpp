// Costs of the runtime's own machinery: the frame loop, tweens and routines.
#include <benchmark/benchmark.h>

#include "engine/core/host.h"

namespace rr {
namespace {

// Does next to nothing per frame, one virtual call and one float addition, so the frame loop's own
// dispatch dominates the figure.
class Spinner : public Component {
    RR_COMPONENT(Spinner)
public:
    float angle = 0;

protected:
    void update() override { angle += float(runtime().time().deltaTime) * 90.f; }
};
RR_DESCRIBE(Spinner, Component) {}

void BM_FrameOver10kObjects(benchmark::State& state) {
    Runtime rt;
    for (int i = 0; i < 10000; ++i) rt.createObject("Prop").addComponent<Spinner>();
    // One untimed frame first, so that work done only for newly added components stays out of the
    // measurement.
    rt.frame(1.0 / 60);
    for (auto _ : state) rt.frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameOver10kObjects)->Unit(benchmark::kMicrosecond);

// One tween advanced by one frame, measured over a thousand running tweens to keep the loop honest.
void BM_RunningTweenPerFrame(benchmark::State& state) {
    Runtime rt;
    constexpr int kTweens = 1000;
    std::vector<Transform*> targets;
    for (int i = 0; i < kTweens; ++i) targets.push_back(&rt.createObject("Coin").transform());
    // At 1/60 s per update, a duration of 1e6 s takes about 60 million updates to run out, so the
    // tweens keep running throughout.
    for (auto* t : targets) doLocalMoveY(*t, 1, 1e6f).setEase(Ease::InOutSine);
    TweenManager& tm = rt.tweens();
    for (auto _ : state) tm.update(1.f / 60, 1.f / 60);
    state.SetItemsProcessed(state.iterations() * kTweens);
    // An inverted rate is elapsed seconds divided by tween updates: 20 us for one pass over 1000
    // tweens gives 2e-8, which the console prints as 20n.
    state.counters["ns_per_tween"] =
        benchmark::Counter(double(state.iterations()) * kTweens, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunningTweenPerFrame);

class Starter : public Component {
    RR_COMPONENT(Starter)
public:
    // The coroutine keeps only the pointer, so the counter must outlive it.
    static Routine shortRoutine(int* counter) {
        ++*counter;
        co_return;
    }
};
RR_DESCRIBE(Starter, Component) {}

void BM_RoutineStartAndFinish(benchmark::State& state) {
    Runtime rt;
    auto& s = rt.createObject("Starter").addComponent<Starter>();
    int counter = 0;
    for (auto _ : state) s.startRoutine(Starter::shortRoutine(&counter));
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_RoutineStartAndFinish);

}  // namespace
}  // namespace rr
