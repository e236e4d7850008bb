#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/host.h"

namespace rr {

/// Receives animation events and writes down what was called and when (in scaled time).
class EventLog : public Component {
    RR_COMPONENT(EventLog)
public:
    struct Call {
        std::string what;
        double at;
    };
    std::vector<Call> calls;
    bool hideOnGo = false;
    float level = 0;

    void beep(int n) { record("beep" + std::to_string(n)); }
    void go() {
        record("go");
        if (hideOnGo) gameObject().setActive(false);
    }
    void startGame() { record("start"); }

private:
    void record(std::string w) { calls.push_back({std::move(w), runtime().time().time}); }
};

RR_DESCRIBE(EventLog, Component) {
    d.field("level", &EventLog::level);
    d.op("Beep", &EventLog::beep);
    d.op("Go", &EventLog::go);
    d.op("StartGame", &EventLog::startGame);
}

namespace {

/// A start countdown: three beeps a second apart, then go and the race start at the same moment.
AnimClipPtr countdownClip(bool loop = false) {
    auto c = std::make_shared<AnimationClip>();
    c->name = "countdown";
    c->length = 3.5f;
    c->loop = loop;
    // Listed out of order on purpose; "Go" and "StartGame" share a time and keep this order.
    c->event(3, "Go").event(3, "StartGame").event(0, "Beep", 3).event(1, "Beep", 2).event(2, "Beep", 1);
    return c;
}

struct AnimFixture : ::testing::Test {
    Runtime rt;
    HeadlessHost host{rt, 0.05};  // 20 fps: event times fall on frame boundaries
    GameObject& go = rt.createObject("Countdown");
    EventLog& log = go.addComponent<EventLog>();
    Animator& anim = go.addComponent<Animator>();

    void use(AnimControllerPtr c) { anim.setController(std::move(c)); }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (auto& c : log.calls) n.push_back(c.what);
        return n;
    }
};

AnimControllerPtr single(AnimClipPtr clip) {
    auto c = std::make_shared<AnimatorController>();
    c->state("Countdown", std::move(clip));
    return c;
}

TEST_F(AnimFixture, EventsFireAtTheirTimesInOrder) {
    use(single(countdownClip()));
    host.seconds(5);
    ASSERT_EQ(names(), (std::vector<std::string>{"beep3", "beep2", "beep1", "go", "start"}));
    // Each in the frame whose advance reaches its time; the ones at 0 in the very first frame.
    const double expected[] = {0.05, 1, 2, 3, 3};
    for (size_t i = 0; i < log.calls.size(); ++i) EXPECT_NEAR(log.calls[i].at, expected[i], 1e-6) << log.calls[i].what;
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 1.f);  // a one-off clip stops at its end
}

TEST_F(AnimFixture, SpeedScalesTimeAndUpdateModeChoosesTheClock) {
    struct Case {
        float speed;
        double timeScale;
        Animator::UpdateMode mode;
        size_t eventsAfterOneSecond;
    };
    const Case cases[] = {
        {1, 1, Animator::UpdateMode::Scaled, 2},   {2, 1, Animator::UpdateMode::Scaled, 3},
        {0.5f, 1, Animator::UpdateMode::Scaled, 1}, {0, 1, Animator::UpdateMode::Scaled, 1},
        {1, 0, Animator::UpdateMode::Scaled, 1},   {1, 0, Animator::UpdateMode::Unscaled, 2},
        {1, 2, Animator::UpdateMode::Scaled, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " scale " << c.timeScale << " mode " << int(c.mode));
        log.calls.clear();
        use(single(countdownClip()));
        anim.speed = c.speed;
        anim.updateMode = c.mode;
        rt.setTimeScale(c.timeScale);
        host.seconds(1);
        EXPECT_EQ(log.calls.size(), c.eventsAfterOneSecond);
    }
}

TEST_F(AnimFixture, LoopingClipFiresEachEventOncePerCycle) {
    use(single(countdownClip(true)));
    host.seconds(7.5);  // two whole cycles and a bit of the third
    size_t beep3 = 0, start = 0;
    for (auto& c : log.calls) {
        beep3 += c.what == "beep3";
        start += c.what == "start";
    }
    EXPECT_EQ(beep3, 3u);
    EXPECT_EQ(start, 2u);
    EXPECT_NEAR(anim.stateTime(), 0.5, 1e-4);
}

TEST_F(AnimFixture, EventThatHidesItsObjectCutsTheRestOff) {
    log.hideOnGo = true;
    use(single(countdownClip()));
    host.seconds(5);
    EXPECT_EQ(names().back(), "go");
    // Shown again it starts over from the first beep.
    log.calls.clear();
    go.setActive(true);
    host.frame();
    EXPECT_EQ(names(), std::vector<std::string>{"beep3"});
}

TEST_F(AnimFixture, KeyframesMoveTheObjectAndItsChildren) {
    GameObject& bar = rt.createObject("Bar", &go.transform());
    rt.createObject("Fill", &bar.transform());
    auto clip = std::make_shared<AnimationClip>();
    clip->length = 1;
    clip->track(TrackProperty::LocalPosition, "", {{0, {0, 0, 0}}, {1, {10, 0, 0}}})
        .track(TrackProperty::LocalScale, "Bar", {{0.5f, {1, 1, 1}}, {1, {3, 1, 1}}})
        .track(TrackProperty::Active, "Bar/Fill", {{0, {0, 0, 0}}, {0.75f, {1, 0, 0}}})
        .track(TrackProperty::Field, "", {{0, {0, 0, 0}}, {1, {4, 0, 0}}}, "level");  // a described field
    use(single(clip));
    anim.play("Countdown", 0.5f);  // shows the pose at once
    EXPECT_NEAR(go.transform().localPosition().x, 5, 1e-4);
    EXPECT_NEAR(bar.transform().localScale().x, 1, 1e-4);
    EXPECT_FALSE(rt.find("Countdown/Bar/Fill")->activeSelf());
    EXPECT_NEAR(log.level, 2, 1e-4);

    anim.speed = 0;  // holds the pose where it is
    anim.play("Countdown", 0.8f);
    host.frames(3);
    EXPECT_NEAR(go.transform().localPosition().x, 8, 1e-4);
    EXPECT_NEAR(bar.transform().localScale().x, 2.2, 1e-4);
    EXPECT_TRUE(rt.find("Countdown/Bar/Fill")->activeSelf());
    EXPECT_NEAR(log.level, 3.2, 1e-4);
}

TEST_F(AnimFixture, BooleansAndExitTimesSwitchStates) {
    auto idle = std::make_shared<AnimationClip>();
    idle->loop = true;
    auto won = std::make_shared<AnimationClip>();
    won->track(TrackProperty::LocalEulerAngles, "", {{0, {0, 90, 0}}});
    auto wave = std::make_shared<AnimationClip>();
    wave->length = 0.5f;
    auto c = std::make_shared<AnimatorController>();
    c->state("idle", idle).state("won", won).state("wave", wave);
    c->boolean("won").boolean("wave");
    c->transition("", "won", {{"won", true}});
    c->transition("won", "idle", {{"won", false}});
    c->transition("idle", "wave", {{"wave", true}});
    c->transition("wave", "idle", {}, 1.f);  // back to idle once the wave has played
    use(c);

    host.frames(3);
    EXPECT_EQ(anim.currentState(), "idle");
    anim.setBool("won", true);
    host.frame();
    EXPECT_EQ(anim.currentState(), "won");
    EXPECT_NEAR(go.transform().localEulerAngles().y, 90, 1e-3);
    host.frames(5);
    EXPECT_EQ(anim.currentState(), "won");  // an any-state switch does not restart its own state
    EXPECT_GT(anim.stateTime(), 0.2f);

    anim.setBool("won", false);
    anim.setBool("wave", true);
    host.frame();
    EXPECT_EQ(anim.currentState(), "idle");
    host.frame();
    EXPECT_EQ(anim.currentState(), "wave");
    anim.setBool("wave", false);
    host.seconds(0.35);
    EXPECT_EQ(anim.currentState(), "wave");
    host.seconds(0.15);
    EXPECT_EQ(anim.currentState(), "idle");

    anim.setBool("won", true);
    go.setActive(false);
    go.setActive(true);  // enabling starts over with the starting values
    EXPECT_FALSE(anim.getBool("won"));
    EXPECT_EQ(anim.currentState(), "idle");

    go.setActive(false);
    anim.play("wave", 0.5f);  // played while off: that is where it comes back
    go.setActive(true);
    EXPECT_EQ(anim.currentState(), "wave");
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.5f);
}

TEST_F(AnimFixture, UnknownNamesAreLoggedAndChangeNothing) {
    use(single(countdownClip()));
    host.frames(2);
    anim.play("Nope");
    anim.setBool("missing", true);
    EXPECT_EQ(anim.currentState(), "Countdown");
    EXPECT_EQ(rt.log().count("no state \"Nope\""), 1u);
    EXPECT_EQ(rt.log().count("no boolean \"missing\""), 1u);
    EXPECT_TRUE(rt.call(go, "Play", Value(std::string("Countdown"))));  // scenes and scripts play by name
    EXPECT_FLOAT_EQ(anim.stateTime(), 0.f);
}

}  // namespace
}  // namespace rr
