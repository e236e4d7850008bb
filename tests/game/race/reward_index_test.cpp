/*
 * Checks that the multiplier chosen on the reward offer, its caption and the coins finally paid
 * agree. RewardIndex picks a multiplier and shows it times 200; the level manager's
 * _Get2xPanelReward() then pays that amount. The tests choose the multiplier by hand or let the
 * indicator sweep over it, then compare the text with the purse.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/selectable.h"
#include "level_end_fixture.h"

namespace rr::game::test {
namespace {

ui::Button& button(LevelEndScene& e, std::string_view name) {
    return *e.find(name).getComponent<ui::Button>();
}
std::string caption(LevelEndScene& e) {
    return e.ui.rewardIndex->RewardText->text;
}

// Both the level manager and the offer begin with a leftover 3, which would pay 600. The offer's
// zero has to replace both, so the purse stays at 1000.
TEST(RewardIndex, OfferBeforeAnyMultiplierShowsAndPaysNothing) {
    LevelEndScene e;
    e.s.setPrefs({{"Coins", 1000}});
    e.s.lm->LC_coins = 500;
    e.s.lm->RewardValue = 3;  // left from an earlier offer
    // An offer without a moving indicator, so nothing lands on a multiplier before the press.
    RewardIndex* offer = nullptr;
    e.s.rt.batch([&] {
        GameObject& go = e.s.rt.createObject("Offer");
        offer = &go.addComponent<RewardIndex>();
        offer->RewardText = &go.addComponent<ui::Text>();
        offer->RewardValue = 3;
    });
    e.s.host.frame();
    EXPECT_EQ(offer->RewardValue, 0) << "the offer starts without a multiplier";

    offer->updateReward();
    EXPECT_EQ(offer->RewardText->text, "GET REWARD    0");
    e.s.lm->_Get2xPanelReward();
    EXPECT_EQ(e.s.prefs("Coins"), 1000);
    EXPECT_EQ(e.s.lm->doubleRewardPanelText2->text, "+0");
    EXPECT_EQ(e.s.lm->RewardAmount->text, "REWARD = 500");
}

// The grant is the multiplier times 200 and does not depend on LC_coins, which only enters the
// total: 500 + 400 = 900 for the first row.
TEST(RewardIndex, EachMultiplierSetsItsCaptionAndTheGrant) {
    const std::tuple<void (RewardIndex::*)(), int, const char*> cases[] = {
        {&RewardIndex::Index2, 400, "GET REWARD    400"},
        {&RewardIndex::Index3, 600, "GET REWARD    600"},
        {&RewardIndex::Index4, 800, "GET REWARD    800"},
    };
    for (auto [index, coins, text] : cases) {
        SCOPED_TRACE(text);
        LevelEndScene e;
        e.s.setPrefs({{"Coins", 1000}});
        e.s.lm->LC_coins = 500;
        (e.ui.rewardIndex->*index)();
        EXPECT_EQ(caption(e), text);
        // Updating again must not change the caption that the multiplier already set.
        e.ui.rewardIndex->updateReward();
        EXPECT_EQ(caption(e), text);
        e.s.lm->_Get2xPanelReward();
        EXPECT_EQ(e.s.prefs("Coins"), 1000 + coins);
        EXPECT_EQ(e.s.lm->RewardAmount->text, "REWARD = " + std::to_string(500 + coins));
    }
}

TEST(RewardIndex, IndicatorSweepsEveryMultiplierAndSkipHidesThePanel) {
    LevelEndScene e;
    RewardIndex& offer = *e.ui.rewardIndex;
    e.ui.offerPanel->setActive(true);
    // One frame runs before collecting, because an offer starts at 0 and 0 is not in the expected
    // set.
    e.s.host.frame();
    std::set<int> seen;
    for (int i = 0; i < 120; ++i) {
        e.s.host.frame();
        seen.insert(offer.RewardValue);
        // Checked on every frame, so caption and multiplier may not drift apart even for one frame
        // of the sweep.
        ASSERT_EQ(caption(e), RewardIndex::caption(offer.RewardValue * 200));
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));

    button(e, "SkipRewardButton").press();
    EXPECT_FALSE(e.ui.offerPanel->activeSelf());
}

}  // namespace
}  // namespace rr::game::test
