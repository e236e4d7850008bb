// The cost of riding: one frame of the bike, its rider and meters on a flat strip at full speed, and
// the heap allocations such a frame makes (the aim is none).
#include <benchmark/benchmark.h>

#include "app/bench/alloc_counter.h"
#include "engine/core/input.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphic.h"
#include "game/core/game_platform.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_controller.h"
#include "game/riding/bike_rig.h"
#include "platform/prefs/memory_store.h"

namespace rr::game {
namespace {

struct RidingWorld {
    Runtime rt;
    platform::MemoryPreferenceStore store;
    BikeRig rig;

    RidingWorld() {
        GamePlatform::current().setPrefs(&store);
        rt.batch([&] {
            // A long strip in pieces: one huge box makes Bullet's contacts imprecise.
            for (int i = 0; i < 200; ++i) {
                GameObject& g = rt.createObject("Ground");
                g.layer = kGroundLayer;
                g.transform().setPosition({0, -0.5f, -10 + 50 + 100.f * float(i)});
                g.addComponent<BoxCollider>().size = {20, 1, 100};
            }
            // The stunt meters on the heads-up display, which the bike fills every step.
            GameObject& hud = rt.createObject("LevelManager");
            auto& lm = hud.addComponent<LevelManager>();
            lm.setEnabled(false);
            lm.canClear = lm.canFail = true;
            lm.AirTime = &rt.createObject("AirTime", &hud.transform());
            lm.WheelieTime = &rt.createObject("WheelieTime", &hud.transform());
            lm.AirTime2 = &rt.createObject("AirTime2", &hud.transform()).addComponent<ui::Image>();
            lm.WheelieTime2 = &rt.createObject("WheelieTime2", &hud.transform()).addComponent<ui::Image>();
            lm.AirTimeCounter = &rt.createObject("AirTimeCounter", &hud.transform()).addComponent<ui::Text>();
            lm.WheelieTimeCounter =
                &rt.createObject("WheelieTimeCounter", &hud.transform()).addComponent<ui::Text>();
            rig = buildBikeRig(rt, nullptr, {0, 0, 0}, loadBikeTuning(rt));
        });
        rt.setTimeScale(1.2);
        rt.input().setKey(Key::W, true);
        // Up to top speed, so the frames measured are the steady ones.
        for (int i = 0; i < 300; ++i) rt.frame(1.0 / 60);
    }
};

void BM_RidingFrame(benchmark::State& state) {
    RidingWorld w;
    int64_t allocations = bench::allocationsDuring([&] {
        for (auto _ : state) w.rt.frame(1.0 / 60);
    });
    // A build without the counting allocator has no count to report.
    if (bench::allocationsCounted())
        state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["speed"] = w.rig.controller->currentSpeed;
    state.counters["z"] = w.rig.mainBody->position().z;
    state.counters["pitch"] = w.rig.controller->x;
}
BENCHMARK(BM_RidingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rr::game
