// Frames per second of a full game frame at 1280 x 720: the runtime's frame, the 3D scene, the UI and
// the swap. Run under Xvfb with LIBGL_ALWAYS_SOFTWARE=1 for the software-rendering figure.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <exception>
#include <string>

#ifdef RAMPRIDER_HAS_FRONTEND
#include "app/play.h"
#include "engine/core/runtime.h"
#include "frontend/window.h"

static void BM_ShowcaseFrame(benchmark::State& state, const char* scene) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no DISPLAY (run under xvfb-run)");
        return;
    }
    rr::Runtime rt;
    rr::app::loadPlayScene(rt, scene);
    try {
        rr::frontend::Window window({.width = 1280, .height = 720, .vsync = false});
        rr::ui::DrawList ui;
        auto frame = [&] {
            window.pollEvents(rt);
            window.updateDevice(rt);
            rt.frame(1.0 / 60);
            ui.clear();
            rr::app::drawPlayUi(rt, ui);
            window.render(rt, &ui);
            window.present();
        };
        for (int i = 0; i < 10; ++i) frame();  // caches filled, scene started
        for (auto _ : state) frame();
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK_CAPTURE(BM_ShowcaseFrame, showcase, "showcase")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ShowcaseFrame, grey, "showcase-grey")->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
