/*
 * Covers what lives above single components: scene loading, statics kept per runtime, routines,
 * and calls, field reads and searches by name. Most tests build their own runtime, advance it with
 * a headless host and compare counters or logged errors. Scene loads and object destruction are
 * requests carried out by a later step of the frame, so a test must run a frame before checking
 * their result. Statics are read through whichever runtime is current, which makes the creation
 * and destruction order of runtimes part of those tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/host.h"
#include "engine/core/statics.h"

namespace rr {
namespace {

// A controller published in a static, as the game's managers are; a second copy removes itself.
class Holder : public Component {
    RR_COMPONENT(Holder)
public:
    static inline Published<Holder> instance;
    static inline Static<int> pendingReward{0};
    int id = 0;

protected:
    void awake() override {
        // The first copy publishes itself and survives scene changes. A later one finds the static
        // taken and returns before it can overwrite it. Its destruction is deferred, so the scene
        // builder can still write the id through the reference it holds.
        if (instance && instance.get() != this) {
            runtime().destroy(gameObject());
            return;
        }
        instance.set(this);
        runtime().scenes().dontDestroyOnLoad(gameObject());
    }
    // A rejected copy passes through here too, and must leave the published holder in place.
    void onDestroy() override { instance.clearIf(this); }
};
RR_DESCRIBE(Holder, Component) { d.field("id", &Holder::id); }

struct SceneTest : ::testing::Test {
    Runtime rt;
    HeadlessHost host{rt};
    int menuBuilds = 0;
    void SetUp() override {
        rt.scenes().registerScene(0, "Splash", [](Runtime& r) { r.createObject("Holder").addComponent<Holder>().id = 1; });
        rt.scenes().registerScene(1, "Menu", [this](Runtime& r) {
            ++menuBuilds;
            r.createObject("MainManager");
            r.createObject("Holder").addComponent<Holder>().id = 2;  // the menu carries its own copy
        });
    }
};

TEST_F(SceneTest, LoadHappensOnTheNextFrameAndPersistentObjectsSurvive) {
    rt.scenes().loadScene(0);
    // Still the value for no scene: the request alone changes nothing.
    EXPECT_EQ(rt.scenes().activeBuildIndex(), -1);
    host.frame();
    EXPECT_EQ(rt.scenes().activeBuildIndex(), 0);
    ASSERT_TRUE(Holder::instance);
    EXPECT_EQ(Holder::instance->id, 1);

    rt.scenes().loadScene(1);
    EXPECT_EQ(menuBuilds, 0);
    host.frame();
    EXPECT_EQ(menuBuilds, 1);
    EXPECT_EQ(rt.scenes().activeBuildIndex(), 1);
    ASSERT_NE(rt.find("MainManager"), nullptr);
    // The first holder stays published; the copy removed its own object at the end of the frame.
    EXPECT_EQ(Holder::instance->id, 1);
    EXPECT_EQ(rt.findAllNamed("Holder").size(), 1u);

    rt.scenes().loadScene(0);
    host.frame();
    // Never marked as persistent, so it leaves with the menu scene, while the holder stays.
    EXPECT_EQ(rt.find("MainManager"), nullptr);
    EXPECT_EQ(Holder::instance->id, 1);
}

TEST_F(SceneTest, UnknownSceneIsALoggedErrorAndNoLoad) {
    rt.scenes().loadScene(7);
    host.frame();
    EXPECT_EQ(rt.scenes().activeBuildIndex(), -1);
    EXPECT_TRUE(rt.log().contains("build index 7"));
}

TEST(Statics, BelongToTheirRuntimeAndResetWithIt) {
    {
        Runtime rt;
        rt.createObject("Holder").addComponent<Holder>().id = 1;
        // Goes to the runtime that is current now; the inner runtime below must not see the 12.
        Holder::pendingReward = 12;
        EXPECT_TRUE(Holder::instance);
        {
            // A second runtime (the newest is current) starts from nothing and publishes its own.
            Runtime other;
            EXPECT_FALSE(Holder::instance);
            EXPECT_EQ(Holder::pendingReward.get(), 0);
            other.createObject("Holder").addComponent<Holder>().id = 2;
            EXPECT_EQ(Holder::instance->id, 2);
        }
        // With the inner runtime gone, the outer one is current again and its values are
        // untouched.
        EXPECT_EQ(Holder::instance->id, 1);
        EXPECT_EQ(Holder::pendingReward.get(), 12);
    }
    // With no runtime left, reads give an empty reference and the initial value.
    EXPECT_FALSE(Holder::instance);
    EXPECT_EQ(Holder::pendingReward.get(), 0);
}

// Runtimes kept side by side (the replay viewer's) are read one at a time through a scope, and going
// away in any order they leave a live runtime current, or none, never a destroyed one.
TEST(Statics, SideBySideRuntimesReadThroughAScopeAndGoInAnyOrder) {
    auto first = std::make_unique<Runtime>();
    first->createObject("Holder").addComponent<Holder>().id = 1;
    auto second = std::make_unique<Runtime>();
    second->createObject("Holder").addComponent<Holder>().id = 2;
    {
        // Makes the older runtime current for this block; leaving it returns to the second, as the
        // next check shows.
        CurrentRuntime scope(*first);
        EXPECT_EQ(Holder::instance->id, 1);
    }
    EXPECT_EQ(Holder::instance->id, 2);
    // This runtime is not the current one, so removing it must not change which one is.
    first.reset();
    EXPECT_EQ(Runtime::currentOrNull(), second.get());
    auto third = std::make_unique<Runtime>();
    // The newest goes first here, and the second takes over again.
    third.reset();
    EXPECT_EQ(Runtime::currentOrNull(), second.get());
    // The oldest gone first, the runtime it was made after is gone too: nothing is left current.
    second.reset();
    EXPECT_EQ(Runtime::currentOrNull(), nullptr);
}

// ---------------------------------------------------------------- routines

class Countdown : public Component {
    RR_COMPONENT(Countdown)
public:
    int ticks = 0;
    bool finished = false;
    RoutineHandle handle;

protected:
    void start() override { handle = startRoutine(run()); }

private:
    Routine tick() {
        // The count rises only after the wait, so a routine stopped halfway leaves it as it was.
        co_await waitSeconds(0.5);
        ++ticks;
    }
    Routine run() {
        for (int i = 0; i < 6; ++i) co_await tick();  // nested routines run as steps of this one
        finished = true;
    }
};
RR_DESCRIBE(Countdown, Component) { d.field("ticks", &Countdown::ticks); }

TEST(Routine, RunsNestedStepsWithTheirWaits) {
    Runtime rt;
    HeadlessHost host(rt);
    auto& c = rt.createObject("Countdown").addComponent<Countdown>();
    // Waits run one after another and end near 0.5, 1.0 and 1.5 s, hence three ticks. The extra
    // 0.1 s keeps the check clear of frame rounding.
    host.seconds(1.6);
    EXPECT_EQ(c.ticks, 3);
    // A total of 3.6 s covers all six waits, which need 3 s.
    host.seconds(2);
    EXPECT_EQ(c.ticks, 6);
    EXPECT_TRUE(c.finished);
    EXPECT_EQ(rt.routines().count(), 0u);
}

TEST(Routine, StopsWithItsOwnerOrItsHandle) {
    enum class How { Deactivate, Destroy, Handle, DisableComponentOnly };
    for (How how : {How::Deactivate, How::Destroy, How::Handle, How::DisableComponentOnly}) {
        Runtime rt;
        HeadlessHost host(rt);
        auto& go = rt.createObject("Countdown");
        auto& c = go.addComponent<Countdown>();
        // Tells whether the component still exists. After the destroy case the plain reference
        // dangles, so the tick count is read only while this handle holds.
        Ref<Countdown> ref(c);
        host.seconds(0.6);
        ASSERT_EQ(c.ticks, 1);
        switch (how) {
            case How::Deactivate: go.setActive(false); break;
            case How::Destroy: rt.destroy(go); break;
            case How::Handle: c.stopRoutine(c.handle); break;
            case How::DisableComponentOnly: c.setEnabled(false); break;
        }
        host.seconds(2);
        if (how == How::DisableComponentOnly) {
            // 2.6 s have passed, enough for five waits of 0.5 s. The sixth is pending, which is
            // why one routine is still counted below.
            EXPECT_EQ(c.ticks, 5);  // disabling a component does not stop its routines
        } else if (ref) {
            EXPECT_EQ(c.ticks, 1);
        }
        if (how == How::Deactivate) {
            go.setActive(true);  // reactivation does not bring a stopped routine back
            host.seconds(1);
            EXPECT_EQ(c.ticks, 1);
        }
        EXPECT_EQ(rt.routines().count(), how == How::DisableComponentOnly ? 1u : 0u);
    }
}

class Probe : public Component {
    RR_COMPONENT(Probe)
public:
    std::vector<std::string> seen;

protected:
    void start() override { startRoutine(run()); }
    void fixedUpdate() override { seen.push_back("fixed"); }
    void update() override { seen.push_back("update"); }
    void lateUpdate() override { seen.push_back("late"); }

private:
    Routine run() {
        // Runs inside start, up to the first wait, and so comes before the first fixed update.
        seen.push_back("started");
        // Resumes after the next frame's updates and before its late updates.
        co_await nextFrame();
        seen.push_back("next frame");
        co_await endOfFrame();
        seen.push_back("end of frame");
        // Requested at the end of frame 2, so it resumes in frame 3, just after that frame's fixed
        // update.
        co_await nextPhysicsStep();
        seen.push_back("physics step");
    }
};
RR_DESCRIBE(Probe, Component) {}

TEST(Routine, WaitsForFramesEndOfFrameAndPhysicsSteps) {
    Runtime rt;
    // A frame as long as one physics step, so each frame has exactly one fixed update.
    HeadlessHost host(rt, 0.02);
    auto& p = rt.createObject("Probe").addComponent<Probe>();
    host.frames(3);
    EXPECT_EQ(p.seen, (std::vector<std::string>{"started", "fixed", "update", "late",                       // frame 1
                                                "fixed", "update", "next frame", "late", "end of frame",   // frame 2
                                                "fixed", "physics step", "update", "late"}));              // frame 3
}

TEST(Routine, StartOnAnInactiveObjectIsRefusedWithAnError) {
    Runtime rt;
    auto& go = rt.createObject("Hidden");
    auto& c = go.addComponent<Countdown>();
    go.setActive(false);
    // The lambda captures nothing: a coroutine does not keep its closure alive, and this one is
    // gone after the statement. A refused start gives back an empty handle.
    EXPECT_FALSE(c.startRoutine([]() -> Routine { co_return; }()));
    EXPECT_TRUE(rt.log().contains("inactive"));
}

// ---------------------------------------------------------------- named operations

class Panel : public Component {
    RR_COMPONENT(Panel)
public:
    // The -1 means that neither variant of the failure operation has run; the one without an
    // argument stores 0.
    int opened = 0, failedWith = -1;
    bool paused = false;
    void Open() { ++opened; }
    void LevelFailed() { failedWith = 0; }
    void LevelFailedWith(int n) { failedWith = n; }
    void Pause(bool p) { paused = p; }
};
RR_DESCRIBE(Panel, Component) {
    d.field("opened", &Panel::opened).field("paused", &Panel::paused);
    // One name is registered twice, and whether the call brings an argument decides which method
    // runs.
    d.op("Open", &Panel::Open).op("LevelFailed", &Panel::LevelFailed).op("LevelFailed", &Panel::LevelFailedWith);
    d.op("Pause", &Panel::Pause);
}

TEST(NamedOperations, CallByNameWithOverloadsAndClearErrors) {
    Runtime rt;
    auto& go = rt.createObject("LevelManager");
    auto& p = go.addComponent<Panel>();
    EXPECT_TRUE(rt.call(go, "Open"));
    EXPECT_TRUE(rt.call(go, "LevelFailed"));
    EXPECT_EQ(p.failedWith, 0);
    EXPECT_TRUE(rt.call(go, "LevelFailed", Value(3)));
    EXPECT_EQ(p.failedWith, 3);
    // Text is converted to the parameter's type, here bool. The text "many" further down cannot
    // become an int, so that call is refused.
    EXPECT_TRUE(rt.call(go, "Pause", Value(std::string("true"))));
    EXPECT_TRUE(p.paused);

    EXPECT_FALSE(rt.call(go, "Explode"));
    EXPECT_TRUE(rt.log().contains("has an operation 'Explode'"));
    EXPECT_FALSE(rt.call(go, "Open", Value(1)));
    EXPECT_TRUE(rt.log().contains("taking an argument"));
    EXPECT_FALSE(rt.call(go, "LevelFailed", Value(std::string("many"))));
    EXPECT_TRUE(rt.log().contains("takes int"));
    // Only the first call counted; the refused one with an argument did not run the method.
    EXPECT_EQ(p.opened, 1);

    EXPECT_EQ(std::get<int>(*rt.readField(go, "opened")), 1);
    // Not among the fields Panel describes itself, yet it can be read through the same call.
    EXPECT_EQ(std::get<bool>(*rt.readField(go, "enabled")), true);
    go.transform().setPosition({1, 2, 3});
    // The part after the dot picks one coordinate of the position.
    EXPECT_EQ(std::get<float>(*rt.readField(go, "position.y")), 2.f);
    EXPECT_FALSE(rt.readField(go, "nothing"));
}

TEST(Find, ByPathOrUniqueName) {
    Runtime rt;
    auto& canvas = rt.createObject("Canvas");
    auto& pause = rt.createObject("PausePanel", &canvas.transform());
    auto& resume = rt.createObject("ResumeButton", &pause.transform());
    rt.createObject("Label", &pause.transform());
    rt.createObject("Label", &canvas.transform());
    EXPECT_EQ(rt.find("Canvas/PausePanel/ResumeButton"), &resume);
    EXPECT_EQ(rt.find("ResumeButton"), &resume);
    EXPECT_EQ(rt.find("Label"), nullptr);  // not unique
    // The full path settles which of the two labels is meant.
    EXPECT_NE(rt.find("Canvas/PausePanel/Label"), nullptr);
    EXPECT_EQ(rt.find("Canvas/Missing"), nullptr);
    // Gives the same form that the search accepts.
    EXPECT_EQ(resume.path(), "Canvas/PausePanel/ResumeButton");
}

}  // namespace
}  // namespace rr
