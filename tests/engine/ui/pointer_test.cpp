/*
 * Drives the UI with synthetic touches and checks which control receives them. SetUp lays out
 * overlapping buttons and images; the tests queue touches on the runtime's input, run frames to
 * have them processed, and read the probe's call list to see which bindings ran and in what order.
 * Raycasts, pointer queries and scripted clicks go to the UI system directly. The probe's list
 * grows through a whole test, so expectations cover everything since it was last cleared.
 */
#include "ui_fixture.h"

namespace rr::ui::test {
namespace {

class Pointer : public UiFixture {
protected:
    // Siblings made later are drawn over earlier ones, and the hit tests rest on that order: B
    // covers A between x 200 and 300, Locked lies exactly over Under, and Backdrop, made first,
    // takes whatever the others leave.
    void SetUp() override {
        auto& back = element("Backdrop", nullptr, {}, {});
        back.stretch();
        back.gameObject().addComponent<Image>();
        auto& a = button("A", nullptr, {-200, 0}, {200, 100});    // [100, 300] x [250, 350]
        image("Icon", &a.gameObject(), {-50, 0}, {40, 40});       // around (150, 300), inside A
        button("B", nullptr, {-100, 0}, {200, 100});              // [200, 400], drawn over A
        button("Under", nullptr, {200, 0}, {100, 100});
        button("Locked", nullptr, {200, 0}, {100, 100}).interactable = false;
        button("UnderLabel", nullptr, {0, 200}, {100, 50});
        image("Label", nullptr, {0, 200}, {100, 50}).raycastTarget = false;
        auto& group = element("Group", nullptr, {0, -200}, {200, 100});
        // Setting the flag on the group takes its child Ghost out of hit testing too, so the
        // pointer reaches the backdrop.
        group.gameObject().addComponent<CanvasGroup>().blocksRaycasts = false;
        button("Ghost", &group.gameObject(), {0, 0}, {100, 50});
        button("Folded", nullptr, {200, -200}, {100, 100}).transform().setLocalScale({0, 1, 1});
    }
};

struct HitCase {
    const char* where;
    Vec2 point;
    const char* hit;     // topmost raycast target, or null
    const char* clicks;  // the button whose click ran, or ""
};

// What is hit and what is clicked can differ. A hit on Icon clicks its parent A, while Locked
// takes the hit and stops it there, so Under beneath gets no click.
TEST_F(Pointer, TheTopmostRaycastTargetTakesThePointer) {
    const HitCase cases[] = {
        {"child image inside a button", {150, 300}, "Icon", "A"},
        {"overlap of two buttons", {250, 300}, "B", "B"},
        {"only the later button", {350, 300}, "B", "B"},
        {"non-interactable over an interactable button", {600, 300}, "Locked", ""},
        {"image that is no raycast target", {400, 500}, "UnderLabel", "UnderLabel"},
        {"group that lets the pointer through", {400, 100}, "Backdrop", ""},
        {"element scaled to nothing", {600, 100}, "Backdrop", ""},
        {"plain backdrop", {10, 10}, "Backdrop", ""},
        {"off the screen", {900, 300}, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        GameObject* got = ui().raycast(c.point);
        if (c.hit) {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->name, c.hit);
        } else {
            EXPECT_EQ(got, nullptr);
        }
        probe->calls.clear();
        tap(c.point);
        std::vector<std::string> want;
        if (*c.clicks) want.push_back(c.clicks);
        EXPECT_EQ(probe->calls, want);
    }
}

TEST_F(Pointer, AHigherSortedCanvasTakesThePointerFirst) {
    GameObject& popup = rt.createObject("Popup");
    Canvas& c = popup.addComponent<Canvas>();
    c.sortOrder = 1;
    // Ok covers [150, 250] across, so the tap at x = 150 lies on its left edge, which counts as
    // inside.
    button("Ok", &popup, {-200, 0}, {100, 100});  // over A
    tap({150, 300});
    // The new order has to hold from the next tap on, with Ok still in place but now beneath the
    // first canvas.
    c.sortOrder = -1;
    tap({150, 300});
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Ok", "A"}));
}

// Both events are queued before the frame runs, so one frame has to handle the press and the
// release and still click.
TEST_F(Pointer, ATapWithinOneFrameClicks) {
    rt.input().touchDown(0, {350, 300});
    rt.input().touchUp(0, {350, 300});
    host.frame();
    EXPECT_EQ(probe->calls, std::vector<std::string>{"B"});
}

// Frames without a press leave the layout alone; a press after the interface changed, whether it
// spans two frames or begins and ends in one, must still find the controls where they are now.
TEST_F(Pointer, APressAfterQuietFramesHitsTheControlsWhereTheyAreNow) {
    GameObject* b = rt.find("B");
    EXPECT_EQ(ui().raycast({250, 300}), b);  // laid out with B in its first place
    b->getComponent<RectTransform>()->anchoredPosition = {0, 100};  // now [300, 500] x [350, 450]
    host.frames(2);
    rt.input().touchDown(0, {450, 400});
    rt.input().touchUp(0, {450, 400});
    host.frame();
    tap({250, 300});  // where B was: now only A
    // With B inactive the last tap falls through to the backdrop, which has no binding, so the
    // list gains nothing.
    b->setActive(false);
    host.frame();
    tap({450, 400});
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"B", "A"}));
}

// A click needs the release on the control that took the press; here the finger goes up over the
// backdrop.
TEST_F(Pointer, ReleasingAwayFromTheButtonDoesNotClick) {
    rt.input().touchDown(0, {350, 300});
    host.frame();
    rt.input().touchMove(0, {700, 500});
    host.frame();
    rt.input().touchUp(0, {700, 500});
    host.frame();
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(Pointer, TwoFingersClickTwoButtons) {
    rt.input().touchDown(0, {150, 300});
    rt.input().touchDown(1, {350, 300});
    host.frame();
    // Each finger keeps its own pressed control, so the clicks come in the order of release, B
    // before A.
    rt.input().touchUp(1, {350, 300});
    host.frame();
    rt.input().touchUp(0, {150, 300});
    host.frame();
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"B", "A"}));
}

TEST_F(Pointer, PointerOverUiFollowsEachTouchAndTheLastPosition) {
    EXPECT_FALSE(ui().isPointerOverUi());  // no pointer seen yet
    rt.input().touchDown(0, {10, 10});
    rt.input().touchDown(3, {900, 300});
    host.frame();
    EXPECT_TRUE(ui().isPointerOverUi());
    EXPECT_TRUE(ui().isPointerOverUi(0));
    EXPECT_FALSE(ui().isPointerOverUi(3));
    rt.input().touchUp(0, {10, 10});
    rt.input().touchUp(3, {900, 300});
    host.frame();
    // The first frame handles the releases; the second runs with no touch left, and number 0 then
    // answers from the last position.
    host.frame();
    EXPECT_TRUE(ui().isPointerOverUi(0));  // the mouse hovering where it was released
    canvasObject->setActive(false);
    EXPECT_FALSE(ui().isPointerOverUi(0));
}

TEST_F(Pointer, HeldControlsGetDownAndUpBeforeTheClick) {
    auto& go = element("Throttle", nullptr, {300, -250}, {100, 100}).gameObject();  // [650, 750] x [0, 100]
    go.addComponent<Image>();
    auto& trigger = go.addComponent<EventTrigger>();
    trigger.pointerDown.push_back(Binding::to(*probe, "Hit", Value(std::string("down"))));
    trigger.pointerUp.push_back(Binding::to(*probe, "Hit", Value(std::string("up"))));
    trigger.pointerClick.push_back(Binding::to(probe->gameObject(), "Ping"));
    rt.input().touchDown(0, {700, 50});
    // Holding for three frames reports down once; it is not repeated per frame.
    host.frames(3);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"down"});
    rt.input().touchUp(0, {700, 50});
    host.frame();
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"down", "up", "ping"}));
}

TEST_F(Pointer, ScriptedClicksExplainWhyTheyFail) {
    GameObject& plain = element("Plain", nullptr, {}, {10, 10}).gameObject();
    GameObject& hidden = button("Hidden", nullptr, {}, {10, 10}).gameObject();
    hidden.setActive(false);
    auto& locked = element("LockedPanel", nullptr, {}, {100, 100});
    locked.gameObject().addComponent<CanvasGroup>().interactable = false;
    GameObject& inLocked = button("InLocked", &locked.gameObject(), {}, {10, 10}).gameObject();
    GameObject& gone = button("Gone", nullptr, {}, {10, 10}).gameObject();
    // The Ref can outlive its object and then counts as no object, while the plain reference gone
    // must not be used after the destroy.
    Ref<GameObject> goneRef(gone);
    rt.destroy(gone);
    host.frame();

    // A hidden object is still found by name, so its error can say inactive instead of missing.
    // InLocked fails through its parent's group, not its own flag.
    struct Case {
        Ref<GameObject> target;
        const char* error;
    } cases[] = {
        {nullptr, "no such object"},
        {goneRef, "no such object"},
        {rt.find("Hidden"), "'Canvas/Hidden' is inactive"},
        {rt.find("Locked"), "'Canvas/Locked' is not interactable"},
        {Ref<GameObject>(inLocked), "'Canvas/LockedPanel/InLocked' is not interactable"},
        {Ref<GameObject>(plain), "'Canvas/Plain' has no enabled control to click"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ClickResult r = ui().click(c.target);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error, c.error);
    }
    EXPECT_TRUE(probe->calls.empty());
    EXPECT_TRUE(ui().click(*rt.find("A")));
    EXPECT_EQ(probe->calls, std::vector<std::string>{"A"});
}

TEST_F(Pointer, ClickBindingsReachNamedOperationsAndReportBrokenOnes) {
    auto& b = *rt.find("A")->getComponent<Button>();
    b.onClick.push_back(Binding::to(probe->gameObject(), "Ping"));           // first component that has it
    b.onClick.push_back(Binding::to(*probe, "Level", Value(std::string("7"))));  // argument converted
    b.onClick.push_back(Binding::to(*probe, "NoSuchOp"));
    GameObject& doomed = rt.createObject("Doomed");
    b.onClick.push_back(Binding::to(doomed.addComponent<Probe>(), "Ping"));
    rt.destroy(doomed);
    host.frame();
    tap({150, 300});
    // Bindings run in the order they were added, after the Hit that button() attached. The unknown
    // operation and the destroyed target log one error each, and the failure of the first does not
    // keep the second from being tried.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"A", "ping", "level 7"}));
    EXPECT_EQ(rt.log().errors().size(), 2u);
}

TEST_F(Pointer, ADragInsideAScrollViewScrollsInsteadOfClicking) {
    auto& view = element("View", nullptr, {0, 0}, {200, 200});  // [300, 500] x [200, 400]
    view.gameObject().addComponent<Image>();
    view.gameObject().addComponent<Mask>();
    // 600 wide, left edge on the view's: screen x 300 to 900.
    auto& content = element("Content", &view.gameObject(), {0, 0}, {600, 0}, {0, 0}, {0, 1}, {0, 0.5f});
    button("Item", &content.gameObject(), {-100, 0}, {100, 100});  // [450, 550], half inside the view
    auto& scroll = view.gameObject().addComponent<ScrollRect>();
    scroll.content = content;
    scroll.vertical = false;
    EXPECT_EQ(ui().raycast({475, 300})->name, "Item");
    EXPECT_EQ(ui().raycast({525, 300})->name, "Backdrop");  // the part the mask cuts off
    // The drag of -150 carries Item along to [300, 400], so the finger is released over the very
    // button it pressed; the scroll alone has to cancel the click.
    rt.input().touchDown(0, {475, 300});
    host.frame();
    rt.input().touchMove(0, {325, 300});
    host.frame();
    rt.input().touchUp(0, {325, 300});
    host.frame();
    EXPECT_TRUE(probe->calls.empty());
    EXPECT_FLOAT_EQ(content.anchoredPosition.x, -150);
    // 600 of content in a 200-wide view leaves 400 to scroll, and 150 / 400 = 0.375.
    EXPECT_NEAR(scroll.horizontalNormalizedPosition(), 0.375f, 1e-5);

    // With both axes off, a drag of the same length moves nothing.
    scroll.horizontal = false;
    rt.input().touchDown(0, {450, 300});
    host.frame();
    rt.input().touchMove(0, {300, 300});
    host.frame();
    rt.input().touchUp(0, {300, 300});
    host.frame();
    EXPECT_FLOAT_EQ(content.anchoredPosition.x, -150);
}

}  // namespace
}  // namespace rr::ui::test
