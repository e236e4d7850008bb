#include "app/bench/window_bench.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "app/session.h"
#include "engine/core/input.h"
#include "engine/core/runtime.h"
#include "game/core/modes.h"

#ifdef RAMPRIDER_HAS_FRONTEND
#include "frontend/window.h"
#endif

namespace rr::bench {

namespace {

int64_t bootNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// When this process started, on the boot clock: the kernel's own record, so nothing before main() is
// missed, to its tick (10 ms at most).
int64_t processStartNs() {
    std::ifstream stat("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces; the fields after it are plain numbers.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    long long ticks = 0;
    rest >> ticks;
    return ticks * (1'000'000'000 / ::sysconf(_SC_CLK_TCK));
}

constexpr int kWarmFrames = 240;     // the countdown and the first stretch of riding
constexpr int kMeasuredFrames = 300;

}  // namespace

WindowChildLaunch windowChildLaunch() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return {.needsVirtualScreen = !(x && *x) && !(wl && *wl)};
}

int runWindowChild(const char* mark) {
#ifdef RAMPRIDER_HAS_FRONTEND
    // Mesa's software renderer, whatever the machine's GPU, so the figure is the same kind everywhere.
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    try {
        app::GameSession session;
        if (!session.load(game::scene::kSplash)) return 1;
        frontend::SdlShutdown sdlShutdown;
        frontend::Window window({.width = 1280, .height = 720, .vsync = false, .hidden = true});
        Runtime& rt = session.runtime();
        ui::DrawList ui;
        auto draw = [&] {
            session.drawUi(ui);
            window.render(rt, &ui);
            window.present();
        };
        draw();
        const int64_t firstFrameNs = bootNs() - processStartNs();

        // Classic course 2 on the throttle (course 1 stops for its lessons): the gameplay scene as a player
        // sees it while riding.
        game::mode::storeChoice(session.prefs(), game::mode::kClassic, 2);
        if (!session.load(game::scene::kGameplay)) return 1;
        rt.input().setKey(Key::W, true);
        for (int i = 0; i < kWarmFrames; ++i) {
            session.frame();
            draw();
        }
        timespec t0{}, t1{};
        ::clock_gettime(CLOCK_MONOTONIC, &t0);
        for (int i = 0; i < kMeasuredFrames; ++i) {
            session.frame();
            draw();
        }
        ::clock_gettime(CLOCK_MONOTONIC, &t1);
        const int64_t wallNs = int64_t(t1.tv_sec - t0.tv_sec) * 1'000'000'000 + (t1.tv_nsec - t0.tv_nsec);
        std::printf("%swindow %lld %d %lld\n", mark, static_cast<long long>(firstFrameNs), kMeasuredFrames,
                    static_cast<long long>(wallNs));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ramprider: the window cannot open: %s\n", e.what());
        return 1;
    }
#else
    (void)mark;
    std::fprintf(stderr, "ramprider: this build has no window (built with RAMPRIDER_FRONTEND=OFF)\n");
    return 1;
#endif
}

}  // namespace rr::bench
