/*
 * Checks when sequence callbacks fire, which values eases give, and how single tweens loop, wait,
 * complete, die with their target, shake and rotate. A test creates a Runtime and a host, starts
 * tweens on a fresh object's transform, then advances a chosen number of frames and compares the
 * pose or a callback's record with hand-computed values. Frame length matters to those values, so
 * some tests pick one that divides the tween's duration evenly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/host.h"

namespace rr {
namespace {

// Callbacks can only run on a frame, so a firing time may be off by up to one of these.
constexpr double kFrame = 1.0 / 60;
using Timer = std::function<Tween(float)>;
using Callback = std::function<void()>;

TEST(Sequence, CallbacksFireAtTheirTimes) {
    struct Case {
        const char* name;
        std::function<void(Sequence&, const Timer&, Callback)> build;
        double expected;
    };
    // Expected times are seconds from the sequence's start. A joined tween starts with the last
    // appended one: after 0.5 s and then a 1 s tween, a joined 0.25 s tween ends at 0.5 + 0.25 =
    // 0.75.
    const std::vector<Case> cases = {
        {"after an appended tween", [](Sequence& s, const Timer& t, Callback cb) { s.append(t(1)).appendCallback(cb); }, 1.0},
        {"after two appended tweens",
         [](Sequence& s, const Timer& t, Callback cb) { s.append(t(0.5f)).append(t(0.75f)).appendCallback(cb); }, 1.25},
        {"a joined tween runs beside the last appended one",
         [](Sequence& s, const Timer& t, Callback cb) { s.append(t(0.5f)).append(t(1)).join(t(0.25f).onComplete(cb)); },
         0.75},
        {"a shorter joined tween does not move the timeline",
         [](Sequence& s, const Timer& t, Callback cb) { s.append(t(1)).join(t(0.5f)).appendCallback(cb); }, 1.0},
        {"after an interval", [](Sequence& s, const Timer&, Callback cb) { s.appendInterval(0.5f).appendCallback(cb); }, 0.5},
        {"a delayed tween takes its delay",
         [](Sequence& s, const Timer& t, Callback cb) { s.append(t(0.5f).setDelay(0.25f)).appendCallback(cb); }, 0.75},
        {"an inserted callback", [](Sequence& s, const Timer& t, Callback cb) { s.append(t(1)).insertCallback(0.3f, cb); }, 0.3},
        {"a delayed sequence",
         [](Sequence& s, const Timer&, Callback cb) {
             s.appendInterval(0.2f).appendCallback(cb);
             // The delay is set after the contents are added and still shifts all of them: 1 + 0.2
             // = 1.2.
             s.setDelay(1);
         },
         1.2},
        {"a prepended interval", [](Sequence& s, const Timer&, Callback cb) { s.appendCallback(cb).prependInterval(0.4f); }, 0.4},
        {"a nested tween's own completion",
         [](Sequence& s, const Timer& t, Callback cb) { s.appendInterval(0.1f).append(t(0.4f).onComplete(cb)); }, 0.5},
        {"the sequence's completion", [](Sequence& s, const Timer& t, Callback cb) { s.append(t(0.6f)).onComplete(cb); }, 0.6},
    };
    for (const auto& c : cases) {
        Runtime rt;
        HeadlessHost host(rt);
        GameObject& target = rt.createObject("Target");
        // A delayed call with an empty callback stands in for a tween that has a duration and
        // moves nothing.
        Timer timer = [&](float secs) { return rt.tweens().delayedCall(&target, secs, [] {}); };
        Sequence s = rt.tweens().sequence(&target);
        // No case expects a time near -1, so a callback that never ran fails the time check as
        // well as the count.
        double firedAt = -1;
        int fired = 0;
        c.build(s, timer, [&] {
            firedAt = rt.time().time;
            ++fired;
        });
        // The longest case ends at 1.25 s, so the remaining time would expose a callback that
        // fires twice.
        host.seconds(3);
        EXPECT_EQ(fired, 1) << c.name;
        EXPECT_NEAR(firedAt, c.expected, kFrame + 1e-9) << c.name;
    }
}

TEST(Sequence, AppendedMovesStartFromWhereThePreviousEnded) {
    Runtime rt;
    HeadlessHost host(rt);
    Transform& t = rt.createObject("Medal").transform();
    Sequence s = rt.tweens().sequence(&t.gameObject());
    s.append(doLocalMoveX(t, 10, 0.5f).setEase(Ease::Linear)).append(doLocalMoveY(t, 4, 0.5f).setEase(Ease::Linear));
    // The x move fills the first 0.5 s, then y gets 0.25 s of its 0.5 s, half of 4.
    host.seconds(0.75);
    EXPECT_FLOAT_EQ(t.localPosition().x, 10);
    EXPECT_NEAR(t.localPosition().y, 2, 0.1);
    // The total is now 1.25 s, past the sequence's 1 s, so both values must sit exactly on their
    // targets.
    host.seconds(0.5);
    EXPECT_EQ(t.localPosition(), (Vec3{10, 4, 0}));
}

TEST(Ease, BackEasesOvershootAndTheDefaultIsNamed) {
    for (float t : {0.6f, 0.8f, 0.9f}) EXPECT_GT(evaluateEase(Ease::OutBack, t), 1.f) << t;
    for (float t : {0.1f, 0.2f, 0.4f}) EXPECT_LT(evaluateEase(Ease::InBack, t), 0.f) << t;
    for (Ease e : {Ease::Linear, Ease::OutBack, Ease::InBack, Ease::InOutSine, Ease::OutQuad, Ease::OutBounce}) {
        EXPECT_NEAR(evaluateEase(e, 0), 0, 1e-6);
        EXPECT_NEAR(evaluateEase(e, 1), 1, 1e-6);
    }
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
    // An unset ease evaluates as OutQuad: 1 - (1 - 0.5)^2 = 0.75.
    EXPECT_FLOAT_EQ(evaluateEase(Ease::Unset, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(evaluateEase(Ease::InOutSine, 0.5f), 0.5f);

    // A tween with no ease set follows the default curve.
    Runtime rt;
    HeadlessHost host(rt, 0.1);
    Transform& t = rt.createObject("Panel").transform();
    doLocalMoveX(t, 1, 1);
    // Five frames of 0.1 s reach the middle of the 1 s tween, where a linear curve would give 0.5.
    host.frames(5);
    EXPECT_NEAR(t.localPosition().x, 0.75f, 1e-5);
}

TEST(Tween, LoopsDelaysAndCompletion) {
    Runtime rt;
    HeadlessHost host(rt, 0.05);
    Transform& t = rt.createObject("Coin").transform();
    int completed = 0;
    // The delay covers 0 to 0.5 s, the way out 0.5 to 1.0 s and the yoyo's way back 1.0 to 1.5 s.
    // The delay is not repeated between loops, and completion fires once, after the last loop.
    doLocalMoveX(t, 2, 0.5f).setEase(Ease::Linear).setDelay(0.5f).setLoops(2, LoopType::Yoyo).onComplete([&] { ++completed; });
    host.frames(10);  // 0.5 s: the delay just ran out
    EXPECT_NEAR(t.localPosition().x, 0, 1e-5);
    host.frames(10);  // end of the first loop
    EXPECT_NEAR(t.localPosition().x, 2, 1e-5);
    host.frames(5);
    EXPECT_NEAR(t.localPosition().x, 1, 1e-5);
    EXPECT_EQ(completed, 0);
    host.frames(5);
    EXPECT_NEAR(t.localPosition().x, 0, 1e-5);
    EXPECT_EQ(completed, 1);

    Transform& u = rt.createObject("Step").transform();
    // Each incremental loop starts from the end of the one before, so three loops of +1 finish at
    // 3.
    doLocalMoveX(u, 1, 0.5f).setEase(Ease::Linear).setLoops(3, LoopType::Incremental);
    host.seconds(2);
    EXPECT_NEAR(u.localPosition().x, 3, 1e-5);
}

TEST(Tween, DiesQuietlyWhenItsTargetIsDestroyed) {
    Runtime rt;
    HeadlessHost host(rt);
    GameObject& go = rt.createObject("Crate");
    bool completed = false;
    Tween tw = doScale(go.transform(), 3, 1).onComplete([&] { completed = true; });
    // Ten frames are about 0.17 s, so the target is destroyed while the 1 s tween is still
    // running.
    host.frames(10);
    rt.destroy(go);
    host.seconds(2);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tw.active());
    EXPECT_EQ(rt.tweens().activeCount(), 0u);
}

TEST(Tween, ShakeStaysWithinItsStrengthAndEndsWhereItBegan) {
    // A fixed seed makes the shake the same in each run.
    Runtime rt({.seed = 7});
    HeadlessHost host(rt);
    Transform& t = rt.createObject("Counter").transform();
    t.setLocalPosition({5, 5, 0});
    doShakePosition(t, 0.25f, Vec3{10, 10, 0}, 100, 90, false, true);
    float maxOffset = 0;
    bool moved = false;
    // Fifteen frames of 1/60 s span the 0.25 s shake, so the last pass sees the finished tween.
    for (int i = 0; i < 15; ++i) {
        host.frame();
        Vec3 off = t.localPosition() - Vec3{5, 5, 0};
        maxOffset = std::max(maxOffset, std::max(std::fabs(off.x), std::fabs(off.y)));
        // Guards against a shake that does nothing, which would meet the strength limit trivially;
        // 0.01 squared is an offset of 0.1.
        moved |= off.sqrLength() > 0.01f;
        EXPECT_FLOAT_EQ(off.z, 0);
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(maxOffset, 10.f);
    EXPECT_EQ(t.localPosition(), (Vec3{5, 5, 0}));
}

TEST(Tween, RotationTakesTheShortWayRound) {
    Runtime rt;
    HeadlessHost host(rt);
    Transform& t = rt.createObject("Wheel").transform();
    t.setLocalEulerAngles({0, 350, 0});
    // From 350 to 10 is 20 degrees forward, so halfway lies at 360, read as 0. The long way would
    // be near 180.
    doLocalRotate(t, {0, 10, 0}, 1).setEase(Ease::Linear);
    host.seconds(0.5);
    EXPECT_NEAR(t.localEulerAngles().y, 0, 0.5);  // passed through 360, not back through 180
    host.seconds(0.6);
    EXPECT_NEAR(t.localEulerAngles().y, 10, 1e-3);
}

}  // namespace
}  // namespace rr
