/*
 * Plays the screens that end a level and checks when their sounds start, where their parts come to
 * rest and what they offer the player. Most tests set the mode or stored values on the level
 * manager, start an entrance through the animation manager, and let the fixture's cues() run
 * scaled time while it notes each sound. Stored values and the remote gift switch have to be in
 * place before the entrance starts, as it reads them then. The last test goes through the level
 * manager instead, and so covers the delay before the screens come in.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "platform/link/link_opener.h"
#include "game/core/modes.h"
#include "game/menus/garage_values.h"
#include "game/race/countdown.h"
#include "level_end_fixture.h"

namespace rr::game::test {
namespace {

// The fixture counts clips by integer, so the enumerators are converted once here.
constexpr int kWhoosh = int(SoundEffect::Whoosh);
constexpr int kStars = int(SoundEffect::Stars);
constexpr int kSwish = int(SoundEffect::Swish);

/// Each cue lands on the frame that reaches its time; one frame is 0.02 s of scaled time or less.
void expectTimes(const std::vector<double>& got, std::vector<double> want, const char* what) {
    // A failed assertion leaves only this helper, and does so before the loop could index past the
    // end of the shorter list.
    ASSERT_EQ(got.size(), want.size()) << what;
    // The tolerance is one frame plus a little room for rounding: a cue due at 1.5 may be noted at
    // 1.52.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.021) << what << " #" << i;
}

TEST(LevelEnd, ClearSequencePlaysItsCuesOnTime) {
    LevelEndScene e;
    e.s.lm->Current_Mode = mode::kClassic;
    e.anim->ShowLevelClearAnimation();
    // Times count from this call, and no frame has run since the entrance began, so they are also
    // times within the sequence.
    auto at = e.cues(6, {kWhoosh, kStars, kSwish});
    expectTimes(at[kWhoosh], {1.5, 3.5}, "whoosh");
    expectTimes(at[kSwish], {0.5, 3.0, 3.25}, "swish");
    expectTimes(at[kStars], {2.0}, "stars");
}

TEST(LevelEnd, ClearScreenSettlesWithEveryPartInPlace) {
    LevelEndScene e;
    e.s.lm->Current_Mode = mode::kClassic;
    // Checked first so that the silence asserted at the end is known to come from the clear
    // screen.
    ASSERT_TRUE(e.sound->Music->activeSelf());
    e.anim->ShowLevelClearAnimation();
    EXPECT_FALSE(e.s.active("MedalBar"));
    EXPECT_TRUE(e.active("ClearPanel"));
    // With no clips to watch, the call just lets six scaled seconds pass, beyond the last cue at
    // 3.5.
    e.cues(6, {});

    // Each part is laid out so that its resting place is offset zero; an entrance cut short would
    // leave one away from it.
    for (const char* part : {"LevelClearPanel", "MissionSuccess", "AirTime", "WheelieTime", "Flips",
                             "TotalReward", "NextButton", "HomeButton", "RestartButton"}) {
        EXPECT_NEAR(e.rect(part).anchoredPosition.x, 0, 1e-3) << part;
        EXPECT_NEAR(e.rect(part).anchoredPosition.y, 0, 1e-3) << part;
    }
    EXPECT_FLOAT_EQ(e.find("TotalReward").transform().localScale().x, 1);
    EXPECT_FLOAT_EQ(e.find("LevelClearPanelBG").getComponent<ui::Image>()->alpha(), 1);
    EXPECT_FLOAT_EQ(e.s.lm->MedalBarSmall->anchoredPosition.x, -500);
    for (auto& star : e.s.lm->Stars) EXPECT_TRUE(star->activeInHierarchy());
    EXPECT_FALSE(e.sound->Music->activeSelf()) << "the music gives way to the clear screen";
}

// One state of the remote gift switch and of the player's garage, with the bike that should be
// offered. Bikes are numbered from 1, which leaves 0 free to mean none.
struct GiftCase {
    const char* name;
    const char* freeitem;
    std::vector<int> owned;
    int offered;  // 0: no gift
};

TEST(LevelEnd, FreeBikeGiftHoldsTheClearScreenUntilItCloses) {
    // The offer is the lowest bike from 2 upward that is not owned: owning 2 gives 3, owning none
    // gives 2, and owning 2 to 6 leaves nothing to give. Bike 1 is not offered even when no bike
    // is marked as owned.
    const GiftCase cases[] = {
        {"first bike not owned", "1", {2}, 3},
        {"nothing owned", "1", {}, 2},
        {"every bike owned", "1", {2, 3, 4, 5, 6}, 0},
        {"gift switched off", "0", {}, 0},
    };
    for (const GiftCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelEndScene e;
        // The fixture sets this to "0" so that other tests reach the clear screen directly; here
        // each case decides before the entrance starts.
        e.remote->freeitem = c.freeitem;
        for (int bike : c.owned) e.s.setPrefs({{bikeLockKey(bike), 1}});
        e.s.lm->Current_Mode = mode::kClassic;
        e.anim->ShowLevelClearAnimation();
        auto at = e.cues(1, {kSwish});

        const bool gift = c.offered != 0;
        EXPECT_EQ(e.active("CarRewardPanel"), gift);
        EXPECT_EQ(e.s.lm->rewardcar, gift);
        EXPECT_EQ(e.s.lm->freecar, gift);
        // The reward list counts from 0 and bikes from 1, hence the shift. With no offer, none of
        // the six may show.
        for (int bike = 1; bike <= 6; ++bike)
            EXPECT_EQ(e.s.lm->CarReward[size_t(bike - 1)]->activeInHierarchy(), bike == c.offered) << bike;
        EXPECT_EQ(e.active("ClearPanel"), !gift);
        // One second holds only the sequence's first swish, at 0.5; the next comes at 3.0. No
        // swish at all therefore means that the sequence has not begun.
        EXPECT_EQ(at[kSwish].size(), gift ? 0u : 1u) << "the sequence runs only without a gift";

        if (gift) {
            // The offered bike is shown by its own camera, named as the garage names it.
            EXPECT_TRUE(e.s.lm->CarRewardPanelCamera->activeInHierarchy());
            EXPECT_NE(e.s.lm->CarRewardPanelCamera->getComponent<Camera>(), nullptr);
            EXPECT_EQ(e.find("BikeName").getComponent<ui::Text>()->text,
                      loadGarageValues(e.s.rt).bikes[size_t(c.offered - 1)].name);
            // The offer's five seconds tick down from the moment the panel came in.
            auto* timer = e.s.lm->CarRewardPanel->getComponent<TimeCounter>();
            ASSERT_NE(timer, nullptr);
            EXPECT_TRUE(timer->decreaseTimer);
            // One of the five seconds has passed in the call above, which leaves 4.
            EXPECT_EQ(timer->timerText->text, "4");
            // Runs past the end of the countdown, which has to stop at 0 and switch itself off
            // rather than go below.
            e.cues(5, {});
            EXPECT_FALSE(timer->decreaseTimer);
            EXPECT_EQ(timer->timerText->text, "0");
            // Declining closes the gift, and the level manager brings in the clear screen.
            e.s.lm->GiveCarRewardNO();
            // The swish heard within this second is again the one at 0.5, so the sequence starts
            // from its beginning once the gift is gone.
            at = e.cues(1, {kSwish});
            EXPECT_TRUE(e.active("ClearPanel"));
            EXPECT_EQ(at[kSwish].size(), 1u);
        }
    }
}

TEST(LevelEnd, ClearReadsTheLevelOfItsModeForTheInterstitial) {
    // The four stored levels differ, so reading the wrong mode's key would show as a wrong number.
    // Mode 7 matches none of them and leaves the level at 0.
    const std::pair<int, std::optional<int>> cases[] = {{mode::kClassic, 11},
                                                        {mode::kTime, 12},
                                                        {mode::kTournament, 13},
                                                        {mode::kDifficult, 14},
                                                        {7, std::nullopt}};
    for (auto [m, level] : cases) {
        SCOPED_TRACE(m);
        LevelEndScene e;
        e.s.setPrefs({{"CurrentLevel", 11},
                      {"TimeCurrentLevel", 12},
                      {"CurrentTournament", 13},
                      {"DifficultCurrentLevel", 14}});
        e.s.lm->Current_Mode = m;
        e.anim->ShowLevelClearAnimation();
        EXPECT_EQ(e.anim->levelEndLevel, level.value_or(0));
        EXPECT_TRUE(e.active("ClearPanel")) << "an unknown mode still shows the clear screen";
    }
}

TEST(LevelEnd, FailedScreenBringsButtonsInBeforeThePanel) {
    LevelEndScene e;
    e.s.lm->FailedPanel->setActive(true);
    e.anim->ShowLevelFailedAnimations();
    // At 0.55 s the buttons have landed while the panel is still above its place and its
    // background not yet opaque; the next 1.5 s bring both home.
    e.cues(0.55, {});
    for (const char* b : {"FailedSkipButton", "FailedHomeButton", "FailedRestartButton"})
        EXPECT_NEAR(e.rect(b).anchoredPosition.y, 0, 1e-3) << b;
    EXPECT_GT(e.rect("LevelFailPanel").anchoredPosition.y, 1);
    EXPECT_LT(e.find("LevelFailPanelBG").getComponent<ui::Image>()->alpha(), 1);

    e.cues(1.5, {});
    EXPECT_NEAR(e.rect("LevelFailPanel").anchoredPosition.y, 0, 1e-3);
    EXPECT_FLOAT_EQ(e.find("LevelFailPanelBG").getComponent<ui::Image>()->alpha(), 1);
}

// A crash or a time-out shows the failed panel without the entrance: it must stand in view, its
// buttons ready to press.
TEST(LevelEnd, FailedScreenStandsInViewWithoutItsEntrance) {
    LevelEndScene e;
    e.s.lm->FailedPanel->setActive(true);
    e.cues(0.1, {});
    // The comparison is exact because no entrance has run: the parts must stand where the layout
    // put them.
    for (const char* part : {"LevelFailPanel", "FailedSkipButton", "FailedHomeButton", "FailedRestartButton"})
        EXPECT_EQ(e.rect(part).anchoredPosition, (Vec2{0, 0})) << part;
    EXPECT_FLOAT_EQ(e.find("LevelFailPanelBG").getComponent<ui::Image>()->alpha(), 1);
}

TEST(LevelEnd, RateControlOpensTheGamesStorePage) {
    LevelEndScene e;
    e.s.lm->Current_Mode = mode::kClassic;
    e.anim->ShowLevelClearAnimation();
    e.cues(6, {});
    ASSERT_TRUE(e.active("RateButton"));
    e.s.rt.service<ui::UiSystem>().click(&e.find("RateButton"));
    // The cast is unchecked, so it relies on the platform used by these tests supplying the
    // recording opener, which keeps each address instead of opening it.
    auto& opened = static_cast<platform::RecordingLinkOpener&>(GamePlatform::current().links()).opened;
    EXPECT_EQ(opened, std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.ramprider.game"});
}

// With the double-reward offer in the scene the doubled award is labelled as the offer would pay it,
// although it paid the award a second time.
TEST(LevelEnd, DoubledAwardBesideTheOfferLabelsTheOffersTotal) {
    // The expected labels are the award plus 200 for each step of the multiplier: 556 + 3 * 200 =
    // 1156 and 556 + 4 * 200 = 1356. With 0 the plain award remains.
    const std::pair<int, const char*> cases[] = {
        {0, "REWARD = 556"},  // before the indicator has landed
        {3, "REWARD = 1156"},
        {4, "REWARD = 1356"},
    };
    for (auto [multiplier, label] : cases) {
        SCOPED_TRACE(label);
        LevelEndScene e;
        e.ui.offerPanel->setActive(true);
        e.s.host.frame();
        // Set after the frame, with no other frame before the award, so the indicator's own
        // movement cannot replace the value.
        e.ui.rewardIndex->RewardValue = multiplier;
        e.s.lm->LC_coins = 556;
        // Starting from zero makes the balance equal to the payment, which is 556 whatever the
        // multiplier.
        e.s.store.setInt("Coins", 0);
        e.s.lm->_GiveDoubleAward();
        EXPECT_EQ(e.s.prefs("Coins"), 556);
        EXPECT_EQ(e.text("RewardAmount"), label);
    }
}

TEST(LevelEnd, BuilderWiresEveryScreenPart) {
    LevelEndScene e;
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(e.ui.problems.empty()) << e.ui.problems.front();
    EXPECT_EQ(AnimationManager::instance.get(), e.anim);
    EXPECT_EQ(e.s.lm->ClearPanel.get(), e.ui.clearPanel);
    EXPECT_EQ(e.s.lm->CarReward.size(), 6u);
    // The riding display's stunt meter keeps its own object of the same name.
    EXPECT_NE(e.s.lm->AirTime.get(), &e.anim->AirTime->gameObject());
}

}  // namespace
}  // namespace rr::game::test

namespace rr::game::test {
namespace {

// The level manager brings in the level-end screens: the clear screen three real seconds after the
// medal bar, and the failed screen with each steel-ball failure.
TEST(LevelEnd, LevelManagerBringsTheScreensIn) {
    {
        // The block destroys this scene before the next is built, so the two never share
        // AnimationManager::instance.
        LevelEndScene e;
        e.s.lm->Current_Mode = mode::kClassic;
        e.s.lm->canClear = true;
        // LevelClear() does nothing while the level can still be failed, so the flag has to be
        // down first.
        e.s.lm->canFail = false;
        e.s.lm->LevelClear();
        e.s.host.seconds(2.9);
        EXPECT_FALSE(e.active("ClearPanel"));
        // Brings the total to 3.1 s, just past the three-second wait that 2.9 s had not yet
        // filled.
        e.s.host.seconds(0.2);
        EXPECT_TRUE(e.active("ClearPanel"));
    }
    LevelEndScene f;
    f.s.lm->failureCount = 1;
    f.s.lm->LevelFailed(1);
    f.s.host.seconds(1);
    EXPECT_GT(f.rect("LevelFailPanel").anchoredPosition.y, 1) << "on its way in";
    f.s.host.seconds(1.5);
    EXPECT_NEAR(f.rect("LevelFailPanel").anchoredPosition.y, 0, 1e-3);
}

}  // namespace
}  // namespace rr::game::test
