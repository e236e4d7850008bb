/*
 * Checks small interface effects: timed hiding, a filling bar, a typewriter label, sliding
 * windows, an icon that follows a fill, and a gloss sweep. Each test builds its objects by hand in
 * a headless runtime with short fixed frames, lets time pass and reads the resulting fields.
 * Effects that begin on being enabled are configured while inactive where their starting values
 * matter. Stopping the time scale separates effects that run on real time from those that follow
 * game time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_settings.h"
#include "game/menus/fill_effects.h"
#include "game/menus/self_hiding.h"
#include "game/menus/text_animation.h"
#include "game/menus/ui_slide_in.h"

namespace rr::game {
namespace {

struct SmallUi : ::testing::Test {
    Runtime rt;
    // Frames of 0.01 s are fine enough to tell 0.95 s from 1.05 s and to time letters a tenth of a
    // second apart.
    HeadlessHost host{rt, 0.01};

    GameObject& uiObject(const std::string& name) {
        GameObject& go = rt.createObject(name);
        go.addComponent<ui::RectTransform>();
        return go;
    }
};

TEST_F(SmallUi, TheLoadingAnimationEndsAfterOneRealSecondEvenWithoutAnAnimatorAndWithTimeStopped) {
    GameObject& go = rt.createObject("Loading");
    go.addComponent<OnEnableKillThis>();
    // With game time stopped, only a timer on real time can still end the animation.
    rt.setTimeScale(0);
    host.seconds(0.95);
    EXPECT_TRUE(go.activeSelf());
    host.seconds(0.1);
    EXPECT_FALSE(go.activeSelf());
    // Shown again, it runs its second again.
    go.setActive(true);
    host.seconds(0.95);
    EXPECT_TRUE(go.activeSelf());
    host.seconds(0.1);
    EXPECT_FALSE(go.activeSelf());
}

TEST_F(SmallUi, AFillbarShownAgainMidwaySnapsToEmptyAndFillsAgain) {
    GameObject& go = uiObject("Bar");
    auto& img = go.addComponent<ui::Image>();
    // The bar starts at 0.8, above its target of 0.6, so the later readings cannot come from the
    // value it was given here.
    img.setFillAmount(0.8f);
    go.addComponent<Fillbar>().orignalFillBar = 0.6f;
    host.seconds(0.25);
    EXPECT_GT(img.fillAmount(), 0.2f);
    go.setActive(false);
    // No frame runs between this and the next check, so the snap to empty has to happen on
    // enabling and not in an update.
    go.setActive(true);
    EXPECT_FLOAT_EQ(img.fillAmount(), 0);
    host.seconds(0.25);
    EXPECT_GT(img.fillAmount(), 0.2f);
    EXPECT_LT(img.fillAmount(), 0.75f);
    // This makes 0.55 s since the bar was shown again, by when it must rest exactly at its target.
    host.seconds(0.3);
    EXPECT_FLOAT_EQ(img.fillAmount(), 0.6f);
}

TEST_F(SmallUi, TheTypewriterShowsACharacterATenthOfASecondApartAndThenStops) {
    for (bool hiddenRest : {false, true}) {
        SCOPED_TRACE(hiddenRest);
        GameObject& go = uiObject("Writer");
        auto& label = go.addComponent<ui::Text>();
        auto& writer = go.addComponent<TextAnimation>();
        writer.AddWriter(&label, "HELLO", 0.1f, hiddenRest);
        std::vector<std::pair<double, std::string>> changes;
        // Read after AddWriter, so anything the call itself does to the label is not counted as a
        // letter appearing.
        std::string last = label.text;
        const double t0 = rt.time().time;
        for (int i = 0; i < 100; ++i) {
            host.frame();
            // Records the time and text of a change and moves the comparison text forward in the
            // same expression.
            if (label.text != last) changes.emplace_back(rt.time().time - t0, last = label.text);
        }
        // The loop covers about one second, twice what five letters need, so a count of exactly
        // five also shows that writing stops.
        ASSERT_EQ(changes.size(), 5u);
        // The allowed error is one 0.01 s frame plus a little rounding, since a letter can only
        // appear on a frame.
        for (size_t i = 1; i < changes.size(); ++i) EXPECT_NEAR(changes[i].first - changes[i - 1].first, 0.1, 0.011);
        // With the rest hidden, the unwritten letters stay in the string inside a fully
        // transparent colour tag. The tag pair remains, empty, after the last letter.
        EXPECT_EQ(changes[0].second, hiddenRest ? "H<Color=#00000000>ELLO</color>" : "H");
        EXPECT_EQ(changes[4].second, hiddenRest ? "HELLO<Color=#00000000></color>" : "HELLO");
        rt.destroy(go);
        host.frame();
    }
}

TEST_F(SmallUi, AWindowSlidesInFromItsEdgeAndUpAndOutWhenClosed) {
    // The 1280 x 720 screen; the window rests at (100, 50).
    struct Case {
        int type;
        Vec2 start;
        bool vertical;
    } cases[] = {{UI_SlideIn::FromBelow, {100, -770}, true},
                 {UI_SlideIn::FromAbove, {100, 770}, true},
                 {UI_SlideIn::FromLeft, {-1380, 50}, false},
                 {UI_SlideIn::FromRight, {1380, 50}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        GameObject& go = rt.createObject("Window");
        // Inactive while being set up, because enabling takes the resting position and slide type
        // as they are then and moves the window to its start.
        go.setActive(false);
        auto& rect = go.addComponent<ui::RectTransform>();
        rect.anchoredPosition = {100, 50};
        auto& slide = go.addComponent<UI_SlideIn>();
        slide.slideType = c.type;
        slide.smooth = 0.2f;
        go.setActive(true);
        EXPECT_EQ(rect.anchoredPosition, c.start);
        host.frames(3);
        // Gliding, not jumping: closer each frame, never past the place.
        const float left = c.vertical ? std::abs(rect.anchoredPosition.y - 50) : std::abs(rect.anchoredPosition.x - 100);
        EXPECT_GT(left, 1);
        // These are the longest starting distances on each axis: from -770 to 50 is 820, and from
        // -1380 to 100 is 1480.
        EXPECT_LT(left, c.vertical ? 820 : 1480);
        host.frames(200);
        EXPECT_NEAR(rect.anchoredPosition.x, 100, 0.01);
        EXPECT_NEAR(rect.anchoredPosition.y, 50, 0.01);
        slide.CloseWindow();
        host.frames(200);
        // A window that slides vertically leaves upwards to 900 even if it came from below; one
        // from the side keeps its height of 50.
        EXPECT_NEAR(rect.anchoredPosition.y, c.vertical ? 900 : 50, 0.01);
        rt.destroy(go);
        host.frame();
    }
}

TEST_F(SmallUi, TheIconRidesTheFillsEdgeAndTheGlossSweepsOnRealTime) {
    GameObject& bar = uiObject("Bar");
    auto& fill = bar.addComponent<ui::Image>();
    GameObject& icon = uiObject("Icon");
    auto& edge = *icon.getComponent<ui::RectTransform>();
    edge.anchorMin = {0.1f, 0.2f};
    edge.anchorMax = {0.1f, 0.7f};
    edge.anchoredPosition = {5, 5};
    auto& follow = bar.addComponent<ProgressFollowIcon>();
    follow.fillAmountImage = &fill;
    follow.edgeRect = &edge;
    fill.setFillAmount(0.35f);
    auto& gloss = bar.addComponent<GlossTimeScript>();
    gloss.glossMaterial = makeMaterial("Gloss");
    gloss.glossTime = 2.49f;
    rt.setTimeScale(0);
    host.seconds(1);
    // Both anchors collapse to one point: x is the fill amount, y is the old upper anchor's 0.7.
    // The offset of (5, 5) is cleared, so the icon sits exactly on the edge.
    EXPECT_EQ(edge.anchorMin, (Vec2{0.35f, 0.7f}));
    EXPECT_EQ(edge.anchorMax, (Vec2{0.35f, 0.7f}));
    EXPECT_EQ(edge.anchoredPosition, (Vec2{0, 0}));
    // Past the end the sweep starts again from its restart point, on real time while the game is paused.
    EXPECT_NEAR(gloss.glossTime, GlossTimeScript::kRestart + 0.02f * 0.5f, 0.002f);
    // The material has to carry the same value as the field, since the field alone draws nothing.
    EXPECT_FLOAT_EQ(gloss.glossMaterial->getFloat("_GlossTime"), gloss.glossTime);
}

TEST_F(SmallUi, ReducedMotionHoldsTheGlossStill) {
    auto& gloss = uiObject("Bar").addComponent<GlossTimeScript>();
    gloss.glossMaterial = makeMaterial("Gloss");
    // A value in mid-sweep would reveal both an advance and a jump back to the restart point.
    gloss.glossTime = 1;
    Settings s;
    s.reducedMotion = true;
    rt.service<GameSettings>().set(s);
    host.seconds(1);
    EXPECT_FLOAT_EQ(gloss.glossTime, 1);
}

TEST_F(SmallUi, ANoticeHidesItselfAfterItsTime) {
    GameObject& notice = rt.createObject("Notice");
    // Kept inactive until the panel and the time are set, so that the two seconds count from the
    // moment it is shown.
    notice.setActive(false);
    auto& hide = notice.addComponent<DisableMe>();
    hide.panel = &notice;
    hide.time = 2;
    notice.setActive(true);
    host.seconds(1.95);
    EXPECT_TRUE(notice.activeSelf());
    host.seconds(0.1);
    EXPECT_FALSE(notice.activeSelf());
}

}  // namespace
}  // namespace rr::game
