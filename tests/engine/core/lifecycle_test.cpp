/*
 * Pins down the order in which the runtime calls component hooks, from creation through frames to
 * destruction. A recording component appends an entry for each hook to a log it shares with the
 * test, which clears the log, advances a headless host and compares the exact sequence. Some tests
 * inject a callback into update or destroy to change the scene while a phase or teardown is under
 * way. Others cover batched creation and components that have no hooks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/host.h"

namespace rr {
namespace {

// Records every hook it receives as "name:hook".
class Recorder : public Component {
    RR_COMPONENT(Recorder)
public:
    // The log is borrowed, not owned. It must outlive the component, because even the destroy hook
    // writes to it.
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    std::function<void(Recorder&)> onUpdate;
    std::function<void()> onDestroyed;
    int fixedCount = 0, updateCount = 0;

protected:
    void note(const char* hook) { log_->push_back(gameObject().name + ":" + hook); }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override {
        ++fixedCount;
        note("fixed");
    }
    void update() override {
        ++updateCount;
        note("update");
        // Runs after the entry is logged, so whatever the callback triggers appears behind this
        // component's own update.
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override {
        note("destroy");
        if (onDestroyed) onDestroyed();
    }

private:
    std::vector<std::string>* log_;
};
RR_DESCRIBE(Recorder, Component) {}

struct LifecycleTest : ::testing::Test {
    std::vector<std::string> log;  // outlives the runtime, which reports its teardown here
    Runtime rt;
    HeadlessHost host{rt, 0.02};  // one physics step per frame at time scale 1
    Recorder& make(const std::string& name, Transform* parent = nullptr) {
        return rt.createObject(name, parent).addComponent<Recorder>(&log);
    }
};

TEST_F(LifecycleTest, FirstFrameRunsHooksInEngineOrder) {
    make("A");
    // Both hooks have run by the time the component is returned; start waits for the next frame.
    EXPECT_EQ(log, (std::vector<std::string>{"A:awake", "A:enable"}));
    log.clear();
    host.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"A:start", "A:fixed", "A:update", "A:late"}));
    log.clear();
    host.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"A:fixed", "A:update", "A:late"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringAFrameStartsOnTheNextFrame) {
    auto& a = make("A");
    a.onUpdate = [this](Recorder& self) {
        // The equality limits this to one new object. B wakes during the second frame, and those
        // entries are cleared below, leaving its start at the head of the third frame, before any
        // fixed update.
        if (self.updateCount == 2) make("B");
    };
    host.frames(2);
    log.clear();
    host.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"B:start", "A:fixed", "B:fixed", "A:update", "B:update", "A:late",
                                             "B:late"}));
}

TEST_F(LifecycleTest, ObjectUnderInactiveParentWakesWhenTheParentIsActivated) {
    auto& parent = rt.createObject("P");
    // Must come before the child is made: created under an active parent, it would wake at once.
    parent.setActive(false);
    auto& child = make("C", &parent.transform());
    host.frame();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    EXPECT_TRUE(child.gameObject().activeSelf());

    parent.setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"C:awake", "C:enable"}));
    log.clear();
    host.frame();
    EXPECT_EQ(log.front(), "C:start");

    log.clear();
    parent.setActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"C:disable"}));
    host.frame();
    // The list is unchanged, so the frame added nothing for the inactive child.
    EXPECT_EQ(log, (std::vector<std::string>{"C:disable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartsOnceWhenEnabled) {
    auto& a = make("A");
    // Disabled before its first frame, so start is still owed.
    a.setEnabled(false);
    log.clear();
    host.frames(3);
    EXPECT_EQ(a.fixedCount, 0);
    EXPECT_EQ(a.updateCount, 0);
    EXPECT_TRUE(log.empty());

    a.setEnabled(true);
    host.frame();
    // Switching off and on again after start has run must not run it a second time; the two frames
    // still give two updates.
    a.setEnabled(false);
    a.setEnabled(true);
    host.frame();
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:start"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:awake"), 0);  // awoke at creation
    EXPECT_EQ(a.updateCount, 2);
}

class Configured : public Component {
    RR_COMPONENT(Configured)
public:
    int value = 0;
    int* seen = nullptr;

protected:
    // Needs the pointer to be set beforehand. Outside a batch, awake would run inside
    // addComponent, while it is still null.
    void awake() override { *seen = value; }
};
RR_DESCRIBE(Configured, Component) {}

TEST_F(LifecycleTest, BatchDefersAwakeUntilFieldsAreSet) {
    // Differs from both the field's default of 0 and the 7 set below, so a missing awake and an
    // early one can be told apart.
    int seenDuringAwake = -1;
    rt.batch([&] {
        auto& c = rt.createObject("X").addComponent<Configured>();
        c.seen = &seenDuringAwake;
        c.value = 7;
    });
    EXPECT_EQ(seenDuringAwake, 7);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesHandles) {
    auto& a = make("A");
    auto& b = make("B", &a.transform());
    Ref<GameObject> ha(a.gameObject());
    Ref<Recorder> hb(b);
    host.frame();
    log.clear();
    // Destroying the parent from inside its own update takes the child along; both stay usable
    // until the frame ends.
    a.onUpdate = [this](Recorder& self) { rt.destroy(self.gameObject()); };
    host.frame();
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hb);
    // Both still ran their late update in the frame of the destroy, then were told in order.
    std::vector<std::string> tail(log.end() - 4, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"B:disable", "B:destroy", "A:disable", "A:destroy"}));
    EXPECT_EQ(rt.objectCount(), 0u);
}

// A destroyed parent's children are told first, in order; one already told is gone to handles and
// searches while its later siblings are told, and the whole subtree leaves the scene.
TEST_F(LifecycleTest, DestroyingAParentTellsItsChildrenInOrderAndEachIsGoneOnceTold) {
    auto& holder = make("Holder");
    std::vector<Recorder*> pieces;
    for (const char* name : {"P0", "P1", "P2"}) pieces.push_back(&make(name, &holder.transform()));
    // Hangs below the middle piece, so its entries must fall between those of P0 and P1: each
    // subtree is finished before its own root is told.
    make("Sign", &pieces[1]->transform());
    Ref<GameObject> first(pieces[0]->gameObject());
    bool firstGoneWhenLastTold = false;
    pieces[2]->onDestroyed = [&] {
        const Transform& h = holder.transform();
        // Asked while P2 is being told: P0 can no longer be reached by handle, child lookup or
        // global search, yet P2 is still found. The parent can be queried here because it is told
        // last.
        firstGoneWhenLastTold = !first && !h.find("P0") && rt.findAllNamed("P0").empty() && h.find("P2");
    };
    host.frame();
    log.clear();
    rt.destroy(holder.gameObject());
    host.frame();
    // Five objects with two hooks each make the ten entries compared.
    std::vector<std::string> tail(log.end() - 10, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"P0:disable", "P0:destroy", "Sign:disable", "Sign:destroy", "P1:disable",
                                             "P1:destroy", "P2:disable", "P2:destroy", "Holder:disable",
                                             "Holder:destroy"}));
    EXPECT_TRUE(firstGoneWhenLastTold);
    EXPECT_EQ(rt.objectCount(), 0u);
    EXPECT_TRUE(rt.scenes().activeScene().roots().empty());
}

TEST_F(LifecycleTest, RuntimeTeardownTellsEveryComponent) {
    {
        // Writes to the fixture's log, which outlives this block, so the entries made by the
        // destructor can be read afterwards.
        Runtime local;
        local.createObject("A").addComponent<Recorder>(&log);
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"A:disable", "A:destroy"}));
}

}  // namespace
}  // namespace rr

namespace rr {
namespace {

class Plain : public Component {
    RR_COMPONENT(Plain)
};
RR_DESCRIBE(Plain, Component) {}

// Components of classes without frame hooks leave the frame loop's lists after their first frame;
// destroying them later, and compacting the lists, must leave the ones that do update untouched.
TEST(FrameLoop, ComponentsWithoutHooksLeaveTheLoopAndDieCleanly) {
    std::vector<std::string> log;
    Runtime rt;
    HeadlessHost host{rt, 0.02};
    std::vector<GameObject*> plain;
    for (int i = 0; i < 300; ++i) {
        plain.push_back(&rt.createObject("Plain"));
        plain.back()->addComponent<Plain>();
    }
    auto& kept = rt.createObject("Kept").addComponent<Recorder>(&log);
    host.frames(2);
    // Only requests the destruction; the frames that follow carry it out.
    for (auto* g : plain) rt.destroy(*g);
    host.frames(2);
    for (int i = 0; i < 100; ++i) rt.createObject("Late").addComponent<Plain>();
    host.frames(2);
    // Three runs of two frames, with one fixed step in each frame.
    EXPECT_EQ(kept.updateCount, 6);
    EXPECT_EQ(kept.fixedCount, 6);
    // The 100 late components plus the recorder; the first 300 are gone.
    EXPECT_EQ(rt.componentCount(), 101u);
}

// A phase visits only the components running when it began, until a hook changes that: then the
// rest of the phase sees the change at once, as the creation-order walk always did.
TEST_F(LifecycleTest, AnUpdateThatWakesOrStopsALaterComponentTakesEffectInTheSamePhase) {
    Recorder& a = make("A");
    GameObject& sleeper = rt.createObject("Sleeper");
    Recorder& b = sleeper.addComponent<Recorder>(&log);
    Recorder& c = make("C");
    host.frame();  // all three start
    sleeper.setActive(false);
    host.frame();
    // Sleeper was created between A and C, so both changes concern components the update phase has
    // yet to reach.
    a.onUpdate = [&](Recorder&) {
        sleeper.setActive(true);
        c.setEnabled(false);
    };
    log.clear();
    host.frame();
    // The fixed phase was over when Sleeper woke, so it gets only update and late, and no second
    // awake or start. C had its fixed step but loses the rest of the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"A:fixed", "C:fixed", "A:update", "Sleeper:enable", "C:disable",
                                             "Sleeper:update", "A:late", "Sleeper:late"}));
    // Without this, the callback would repeat both changes in the next frame.
    a.onUpdate = {};
    log.clear();
    host.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"A:fixed", "Sleeper:fixed", "A:update", "Sleeper:update", "A:late",
                                             "Sleeper:late"}));
    // One update in the first frame, one in the frame that woke it and one in the last; none while
    // inactive.
    EXPECT_EQ(b.updateCount, 3);
}

}  // namespace
}  // namespace rr
