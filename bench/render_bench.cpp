// Frames per second of a whole frame at 1280 x 720: the runtime's frame, the 3D scene, the UI and the
// swap. Run under Xvfb with LIBGL_ALWAYS_SOFTWARE=1 for the software-rendering figure.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <exception>
#include <string>

#ifdef RAMPRIDER_HAS_FRONTEND
#include "app/play.h"
#include "app/session.h"
#include "engine/core/runtime.h"
#include "frontend/window.h"
#include "game/core/modes.h"

namespace {

// Opens a window for the given runtime and times whole frames in it; an exception from here ends
// in the caller's catch, which reports the benchmark as skipped.
void measureFrames(benchmark::State& state, rr::Runtime& rt) {
    // With vsync on, the rate would be capped at the display's refresh.
    rr::frontend::Window window({.width = 1280, .height = 720, .vsync = false});
    rr::ui::DrawList ui;
    auto frame = [&] {
        window.pollEvents(rt);
        window.updateDevice(rt);
        rt.frame(1.0 / 60);
        // The list is reused from frame to frame, so without this the previous frame's interface
        // would be drawn again.
        ui.clear();
        rr::app::drawPlayUi(rt, ui);
        window.render(rt, &ui);
        window.present();
    };
    for (int i = 0; i < 10; ++i) frame();  // caches filled, scene started
    for (auto _ : state) frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Returns false after marking the benchmark skipped, and the caller must then return without
// entering its timing loop. An empty DISPLAY counts as none.
bool haveDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return true;
    state.SkipWithError("no DISPLAY (run under xvfb-run)");
    return false;
}

void BM_GameplayFrame(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    rr::app::GameSession session;
    if (!session.runtime().scenes().hasScene(rr::game::scene::kGameplay)) {
        state.SkipWithError("the build has no gameplay scene yet; see BM_ShowcaseFrame");
        return;
    }
    // Loading is inside the try as well, so a scene that fails to load skips this benchmark
    // instead of ending the whole run.
    try {
        session.load(rr::game::scene::kGameplay);
        measureFrames(state, session.runtime());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_ShowcaseFrame(benchmark::State& state, const char* scene) {
    if (!haveDisplay(state)) return;
    rr::Runtime rt;
    rr::app::loadPlayScene(rt, scene);
    try {
        measureFrames(state, rt);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

// Real time makes the fps counter divide by wall time; CPU time of the main thread would leave out
// waits and work done on other threads.
BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ShowcaseFrame, showcase, "showcase")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ShowcaseFrame, grey, "showcase-grey")->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
