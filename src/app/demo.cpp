/*
 * Runs a small scene without a window and prints what happens in it. The scene holds a marker and
 * a component whose routine counts down, speeds up the clock and then tweens the marker, while a
 * headless host steps the runtime for the requested time.
 */
#include "app/demo.h"

#include <cstdio>

#include "engine/core/host.h"

namespace rr::app {

namespace {

class DemoCountdown : public Component {
    RR_COMPONENT(DemoCountdown)
public:
    int countdown = 3;
    bool racing = false;

protected:
    void start() override { startRoutine(run()); }

private:
    Routine run() {
        // From 3 this prints 3, 2 and 1 with a wait after each, so racing turns true about three
        // seconds in.
        for (; countdown > 0; --countdown) {
            std::printf("[%6.2fs] countdown %d\n", runtime().time().time, countdown);
            co_await waitSeconds(1);
        }
        racing = true;
        runtime().setTimeScale(1.2);
        std::printf("[%6.2fs] go! (time scale 1.2)\n", runtime().time().time);
        // The scene must contain an object with this name, since the result is dereferenced at
        // once.
        Transform& marker = runtime().find("Marker")->transform();
        doMove(marker, {0, 0, 100}, 3).setEase(Ease::InOutSine).onComplete([this] {
            std::printf("[%6.2fs] marker reached z = %.1f\n", runtime().time().time,
                        runtime().find("Marker")->transform().position().z);
        });
    }
};

RR_DESCRIBE(DemoCountdown, Component) {
    d.field("countdown", &DemoCountdown::countdown);
    d.field("racing", &DemoCountdown::racing);
}

}  // namespace

int runDemo(const DemoOptions& opts) {
    Runtime rt({.seed = opts.seed, .echoLog = true});
    rt.scenes().registerScene(0, "Demo", [](Runtime& r) {
        r.createObject("Marker");
        r.createObject("Countdown").addComponent<DemoCountdown>();
    });
    rt.scenes().loadScene(0);
    HeadlessHost host(rt);
    int frames = host.seconds(opts.seconds);
    std::printf("ran %d frames, %lld physics steps, %.2f s of game time\n", frames,
                static_cast<long long>(rt.time().physicsStepCount), rt.time().time);
    return 0;
}

}  // namespace rr::app
