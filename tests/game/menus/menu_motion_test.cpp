/*
 * Checks the timed motion of the menu scene as the game registers it. Each test calls load, then
 * advances the headless clock and compares positions, scales, colours and scroll values with what
 * is due at that moment. Checks are placed a little past the end of a movement or in the middle of
 * a hold, so that a single frame more or less does not decide them. Objects are reached by name or
 * through the controllers' static instances, both of which need load to have run.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/menus/main_manager.h"
#include "game/menus/share_network.h"
#include "game/race/animation_manager.h"
#include "game/scenes/game_scenes.h"

namespace rr::game {
namespace {

struct MenuMotion : ::testing::Test {
    Runtime rt;
    // The fine step of 0.01 is what the 0.011 tolerances and waits such as 0.26 for a quarter
    // second rest on. A coarser step would need wider margins.
    HeadlessHost host{rt, 0.01};

    // Returns void because the ASSERT macros need it. They also check that the scene was built
    // without logged errors, so a broken build shows up here before any timing is compared.
    void load() {
        registerGameScenes(rt);
        rt.scenes().loadScene(scene::kMenu);
        host.frame();
        ASSERT_TRUE(AnimationManager::instance);
        ASSERT_EQ(rt.log().errors(), std::vector<std::string>{});
    }
    // Dereferences both lookups, so the name must exist in the loaded scene and its object must
    // have a RectTransform.
    ui::RectTransform& rect(const char* name) { return *rt.find(name)->getComponent<ui::RectTransform>(); }
    AnimationManager& am() { return *AnimationManager::instance.get(); }
};

TEST_F(MenuMotion, TheMainPanelComesInPartByPartOnItsCues) {
    load();
    // Start and end are seconds counted from the top bar's first move: PlayButton sets off at 2.5
    // and is in place at 2.75.
    struct Cue {
        const char* name;
        double start, end;
    } cues[] = {{"MainMenuTopBar", 0, 0.5},        {"ShowcoinsTopBar", 0.5, 1},    {"PrivacyPolicyButton", 1, 1.25},
                {"SettingsButton", 1.25, 1.5},     {"RemoveAdsButton", 1.75, 2},   {"MoreGamesButton", 2, 2.25},
                {"RateUsButton", 2, 2.25},         {"ShareButton", 2.25, 2.5},     {"GarageButton", 2.25, 2.5},
                {"PlayButton", 2.5, 2.75}};
    // Where each part waits before its cue. The place it travels to is (0, 0), so a part already
    // there would make the arrival check meaningless.
    std::map<std::string, Vec2> rest;
    for (const Cue& c : cues) {
        rest[c.name] = rect(c.name).anchoredPosition;
        EXPECT_NE(rest[c.name], (Vec2{0, 0})) << c.name << " waits off screen";
    }
    std::map<std::string, double> left, arrived;
    const double t0 = rt.time().time;
    // 320 frames of 0.01 make 3.2 seconds, which leaves room after the last arrival at 2.75.
    for (int i = 0; i < 320; ++i) {
        for (const Cue& c : cues) {
            Vec2 p = rect(c.name).anchoredPosition;
            // The contains checks keep the first sighting and ignore later frames. Arrival is
            // compared exactly, so a movement has to end on (0, 0) and not merely near it.
            if (!left.contains(c.name) && p != rest[c.name]) left[c.name] = rt.time().time - t0;
            if (!arrived.contains(c.name) && p == Vec2{0, 0}) arrived[c.name] = rt.time().time - t0;
        }
        host.frame();
    }
    // Starts are read against the top bar's first move and arrivals against its arrival, as sampled
    // frames see both: within a frame's width.
    for (const Cue& c : cues) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(left.contains(c.name) && arrived.contains(c.name));
        EXPECT_NEAR(left[c.name] - left["MainMenuTopBar"], c.start, 0.011);
        // The top bar itself arrives at 0.5, so that is taken off: GarageButton ends at 2.5 and is
        // expected 2.0 after the bar.
        EXPECT_NEAR(arrived[c.name] - arrived["MainMenuTopBar"], c.end - 0.5, 0.011);
    }
}

TEST_F(MenuMotion, TheCaptionsTakeTurnsEveryFourSecondsForAsLongAsTheyExist) {
    load();
    ui::RectTransform& tap = rect("TapToPlayTextRT");
    ui::RectTransform& pct = rect("PercentageCompleteTextRT");
    ui::RectTransform& pct2 = rect("PercentageCompleteTextRT2");
    // One pass lasts 2 + 4 + 2 = 8 seconds, a hold of four seconds for each caption. The checks at
    // 2 and 6 fall in the middle of the holds, well away from the moves.
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        host.seconds(2);  // the percentages' hold
        EXPECT_EQ(tap.anchoredPosition, (Vec2{0, -70}));
        EXPECT_EQ(pct.anchoredPosition, (Vec2{0, 0}));
        EXPECT_EQ(pct2.anchoredPosition, (Vec2{0, 0}));
        EXPECT_EQ(am().playbuttonturn, 0);
        host.seconds(4);  // the tap-to-play line's hold
        EXPECT_EQ(tap.anchoredPosition, (Vec2{0, 0}));
        EXPECT_EQ(pct.anchoredPosition, (Vec2{0, -70}));
        EXPECT_EQ(am().playbuttonturn, 1);
        host.seconds(2);
    }
    // Without the caption whose hold ends a turn, the loop ends with it.
    rt.destroy(tap.gameObject());
    // These 16 seconds span two full cycles, so a turn already under way has time to run out
    // before the value is taken.
    host.seconds(16);
    const int turn = am().playbuttonturn;
    host.seconds(16);
    EXPECT_EQ(am().playbuttonturn, turn);
}

TEST_F(MenuMotion, OpeningTheClassicLevelsScrollsTheirBarToTheProgressOverASecond) {
    // Progress is stored before load, so it is in place when the menu starts.
    PlayerPrefs::SetInt(MainManager::_CAMPIAGN_UNLOCKED_LEVELS_PP, 19);  // 18 of 40 cleared: 45 %
    PlayerPrefs::SetInt("_FirstTime", 0);
    load();
    MainManager& mm = *MainManager::instance.get();
    ASSERT_EQ(mm.GetCurrentCampaignProgress(), 45);
    mm.ShowModesPanel(true);
    rt.call(*rt.find("Mode1"), "Press");
    ui::Scrollbar& bar = *mm.levelsScrollBar;
    host.seconds(0.5);
    EXPECT_GT(bar.value(), 0.05f);
    EXPECT_LT(bar.value(), 0.44f);
    // Brings the total to 1.02 seconds, just past the full second, where the bar has to stand at
    // 45 / 100.
    host.seconds(0.52);
    EXPECT_NEAR(bar.value(), 0.45f, 1e-5);
}

TEST_F(MenuMotion, TheModesPanelFadesInAndTheReturnHomeFadesItOut) {
    load();
    // Lets the entrance finish, whose last part arrives at 2.75, so its movements don't mix with
    // the ones under test.
    host.seconds(3);
    MainManager& mm = *MainManager::instance.get();
    ui::Image& backdrop = *rt.find("ModesBGImage")->getComponent<ui::Image>();
    Transform& list = rt.find("ModesScrollView")->transform();
    Transform& bottom = mm.MainPanelBottom->transform();
    // Starts the bar away from zero, so its return to zero can be seen.
    mm.modesScrollBar->setValue(0.8f);
    EXPECT_FLOAT_EQ(backdrop.color.a, 0);
    EXPECT_FLOAT_EQ(list.localScale().x, 0);

    mm.ShowModesPanel(true);
    // Three stages of a quarter second follow, each checked just after its end: the backdrop and
    // the bottom part, then the list's scale, then the scroll bar.
    host.seconds(0.26);
    EXPECT_FLOAT_EQ(backdrop.color.a, 1);
    EXPECT_FLOAT_EQ(bottom.localScale().x, 3);
    EXPECT_LT(list.localScale().x, 0.2f);
    host.seconds(0.25);
    EXPECT_FLOAT_EQ(list.localScale().x, 1);
    EXPECT_GT(mm.modesScrollBar->value(), 0);
    host.seconds(0.26);
    EXPECT_FLOAT_EQ(mm.modesScrollBar->value(), 0);

    // Hidden by hand, so that finding it active later proves the way home switched it on.
    mm.MainPanel->setActive(false);
    rt.call(*rt.find("ModesHome"), "Press");
    // One frame is enough here: the list vanishes at once, while the rest takes timed steps.
    host.frame();
    EXPECT_FLOAT_EQ(list.localScale().x, 0);
    host.seconds(0.26);
    EXPECT_FALSE(mm.ModesPanel->activeSelf());
    EXPECT_FALSE(mm.MainPanel->activeSelf());
    host.seconds(0.25);
    EXPECT_TRUE(mm.MainPanel->activeSelf());
    host.seconds(0.26);
    EXPECT_FLOAT_EQ(bottom.localScale().x, 1);
}

TEST_F(MenuMotion, SharingCopiesTheTextAndShowsTheNoticeForAWhile) {
    load();
    host.seconds(3);
    GameObject& notice = *rt.find("ShareNotice");
    EXPECT_FALSE(notice.activeSelf());
    rt.call(*rt.find("ShareButton"), "Press");
    const std::string copied = GamePlatform::current().clipboard().text();
    EXPECT_EQ(copied, rt.find("ShareNetwork")->getComponent<ShareNetwork>()->link);
    // Equality alone would also hold for two empty strings, so the link's content is checked too.
    EXPECT_NE(copied.find("/store/apps/details?id=com.ramprider.game"), std::string::npos) << copied;
    EXPECT_TRUE(notice.activeSelf());
    host.seconds(2.05);
    EXPECT_FALSE(notice.activeSelf());
}

}  // namespace
}  // namespace rr::game
