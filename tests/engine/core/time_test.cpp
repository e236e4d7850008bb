/*
 * Checks how the engine's clock, physics steps, routines and tweens respond to time scaling, and
 * how the wall clock and the random generator behave. The frame tests build a Runtime, advance it
 * through HeadlessHost or by a direct frame call, then read the counters that small components
 * filled from the runtime's time. Those components see time from inside callbacks, so they record
 * what game code would see.
 */
#include <gtest/gtest.h>

#include "engine/core/host.h"

namespace rr {
namespace {

class StepCounter : public Component {
    RR_COMPONENT(StepCounter)
public:
    int steps = 0;
    double lastDelta = 0, lastUnscaled = 0;

protected:
    void fixedUpdate() override {
        ++steps;
        lastDelta = runtime().time().deltaTime;
        lastUnscaled = runtime().time().unscaledDeltaTime;
    }
};
RR_DESCRIBE(StepCounter, Component) {}

TEST(Time, PhysicsStepsFollowScaledTime) {
    struct Case {
        double scale;
        int stepsPerRealSecond;
    };
    // At scale 1.2, ten real seconds hold 12 scaled seconds, and 12 / 0.02 gives 600 steps. The
    // scale changes how often steps run, not their length.
    for (Case c : {Case{1.0, 50}, Case{1.2, 60}, Case{0.5, 25}, Case{0.0, 0}}) {
        Runtime rt;
        HeadlessHost host(rt);
        auto& counter = rt.createObject("Bike").addComponent<StepCounter>();
        rt.setTimeScale(c.scale);
        host.seconds(10);
        EXPECT_NEAR(counter.steps, c.stepsPerRealSecond * 10, 1) << "time scale " << c.scale;
        // With scale 0 no step runs, so the recorded deltas keep their initial 0 and the expected
        // value would divide by zero.
        if (c.scale > 0) {
            EXPECT_DOUBLE_EQ(counter.lastDelta, 0.02);
            EXPECT_NEAR(counter.lastUnscaled, 0.02 / c.scale, 1e-12);
            EXPECT_NEAR(rt.time().realStepTime(), 0.02 / c.scale, 1e-12);
        }
        EXPECT_NEAR(rt.time().time, 10 * c.scale, 1e-6);
        EXPECT_NEAR(rt.time().unscaledTime, 10, 1e-6);
    }
}

TEST(Time, LongFrameIsCappedAtTheMaximumDelta) {
    Runtime rt;
    auto& counter = rt.createObject("Bike").addComponent<StepCounter>();
    rt.frame(2.0);
    EXPECT_NEAR(rt.time().deltaTime, 1.0 / 3.0, 1e-9);
    EXPECT_EQ(counter.steps, 16);  // 0.333 s of 0.02 s steps
    EXPECT_DOUBLE_EQ(rt.time().unscaledDeltaTime, 2.0);
}

class Waiter : public Component {
    RR_COMPONENT(Waiter)
public:
    // Negative means the wait has not ended, since clock readings start at 0.
    double scaledDoneAt = -1, realDoneAt = -1;

protected:
    void start() override {
        startRoutine(scaled());
        startRoutine(real());
    }

private:
    Routine scaled() {
        co_await waitSeconds(1);
        scaledDoneAt = runtime().time().unscaledTime;
    }
    Routine real() {
        co_await waitRealSeconds(1);
        realDoneAt = runtime().time().unscaledTime;
    }
};
RR_DESCRIBE(Waiter, Component) {}

TEST(Time, TimeScaleZeroFreezesScaledWaitsAndTweensOnly) {
    Runtime rt;
    HeadlessHost host(rt);
    auto& go = rt.createObject("Panel");
    auto& w = go.addComponent<Waiter>();
    float scaledValue = 0, realValue = 0;
    rt.tweens().to<float>(&go, nullptr, [&] { return scaledValue; }, [&](const float& v) { scaledValue = v; }, 1.f, 1.f)
        .setEase(Ease::Linear);
    rt.tweens().to<float>(&go, nullptr, [&] { return realValue; }, [&](const float& v) { realValue = v; }, 1.f, 1.f)
        .setEase(Ease::Linear)
        .setIgnoreTimeScale();
    // One frame at normal speed lets both tweens advance by 1/60 before the freeze, which is the
    // value the scaled one must keep.
    host.frame();
    rt.setTimeScale(0);
    host.seconds(3);
    EXPECT_LT(w.scaledDoneAt, 0);
    EXPECT_NEAR(w.realDoneAt, 1.0 + 1.0 / 60, 1.0 / 60 + 1e-9);
    EXPECT_NEAR(scaledValue, 1.0 / 60, 1e-6);
    EXPECT_FLOAT_EQ(realValue, 1.f);

    rt.setTimeScale(1);
    // The scaled wait resumes where it stopped, so 1.1 s covers what is left of its one second.
    host.seconds(1.1);
    EXPECT_GT(w.scaledDoneAt, 3.0);
    EXPECT_FLOAT_EQ(scaledValue, 1.f);
}

TEST(WallClock, ParsesAndAdvances) {
    auto t = WallClock::parseIso8601("2026-12-23T10:00:00Z");
    ASSERT_TRUE(t);
    WallClock c;
    c.set(*t);
    // 10:00:00 plus 90.5 s is 10:01:30.5, and the formatted text drops the half second.
    c.advance(90.5);
    EXPECT_EQ(WallClock::formatIso8601(c.now()), "2026-12-23T10:01:30Z");
    EXPECT_FALSE(WallClock::parseIso8601("yesterday"));
    EXPECT_FALSE(WallClock::parseIso8601("2026-02-30T00:00:00Z"));
}

TEST(Random, IsSeededAndHonoursItsRanges) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int x = a.range(0, 6);
        EXPECT_EQ(x, b.range(0, 6));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 6);  // upper bound excluded
        differs |= x != c.range(0, 6);
        double v = a.value();
        // The result is discarded, but b must draw as often as a or their sequences would part.
        b.value();
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
        float f = a.range(2.f, 3.f);
        b.range(2.f, 3.f);
        EXPECT_GE(f, 2.f);
        EXPECT_LE(f, 3.f);
    }
    EXPECT_TRUE(differs);
    // An empty range returns its lower bound.
    EXPECT_EQ(a.range(5, 5), 5);
}

}  // namespace
}  // namespace rr
