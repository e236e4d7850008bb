#include "ads_fixture.h"
#include "game/menus/main_manager.h"

namespace rr::game::test {
namespace {

/// The manager on started networks beside the main menu, whose remove-ads offer is the grant these
/// tests watch: each grant adds one to "removead".
struct Rewarded : AdsFixture {
    MainManager* menu = nullptr;
    void SetUp() override {
        PlayerPrefs::SetInt(keys::kFirstTimer, 1);
        menu = &rt.createObject("MainManager").addComponent<MainManager>();
        rt.frame(0);
    }
    void request() { menu->RemoveAdsFor10Reward(); }
    // The default of 0 makes a counter that was never written read as no grants.
    int granted() { return PlayerPrefs::GetInt(keys::kRemoveAdCount, 0); }
};

TEST_F(Rewarded, MaxGrantsAsTheAdOpensAndItsCloseTakesNothingBack) {
    startOnNetworks();
    EXPECT_EQ(max.rewardedLoads, 1);  // prepared by the MAX start
    // The loaded event and the readiness flag are separate inputs to the fake. Both are given
    // here, while the next test raises the event alone and gets no ad.
    max.rewarded.loaded.raise(ads->RewardedAdUnitId, FakeMax::info(ads->RewardedAdUnitId));
    max.rewardedReady = true;
    request();
    EXPECT_EQ(granted(), 1);
    EXPECT_EQ(max.rewardedShows, 1);
    // The reward and the close, in either order, change nothing and the next ad is asked for.
    PlayerPrefs::SetInt(keys::kRemoveAdCount, 0);
    // With the counter back at 0, a second payment caused by this event or by the close would show
    // up as 1.
    max.rewarded.receivedReward.raise(ads->RewardedAdUnitId, platform::MaxReward{"coins", 1},
                                      FakeMax::info(ads->RewardedAdUnitId));
    run(1);
    max.rewarded.hidden.raise(ads->RewardedAdUnitId, FakeMax::info(ads->RewardedAdUnitId));
    EXPECT_EQ(granted(), 0);
    EXPECT_EQ(max.rewardedLoads, 2);
}

TEST_F(Rewarded, WithNoMaxAdTheNoticeShowsAndALoadIsAsked) {
    startOnNetworks();
    max.rewarded.loaded.raise(ads->RewardedAdUnitId, FakeMax::info(ads->RewardedAdUnitId));
    request();
    EXPECT_EQ(granted(), 0);
    EXPECT_TRUE(active("adnotAvailible"));
    // One load came from the start and the second from the refused request.
    EXPECT_EQ(max.rewardedLoads, 2);
    run(1.6);
    EXPECT_FALSE(active("adnotAvailible"));
}

TEST_F(Rewarded, AdMobPaysOnceWhenTheRewardIsEarnedWhateverTheOrder) {
    // The value is set before the start so that the start itself asks AdMob for a rewarded ad, as
    // the next assertion requires.
    remote->rewardNetwork = "2";
    startOnNetworks();
    ASSERT_EQ(admob.rewardedLoads.size(), 1u);
    struct Case {
        const char* order;
        bool pays;
        std::function<void(FakeAdMobRewarded&)> events;
    };
    // The cases cover a close with no reward, the reward on either side of the close, and a
    // repeated reward that must still count once. Each one closes its ad exactly once, which the
    // load count at the end of the loop relies on.
    const Case cases[] = {
        {"closed early", false, [](FakeAdMobRewarded& ad) { ad.close(); }},
        {"reward then close", true,
         [](FakeAdMobRewarded& ad) {
             ad.pay();
             ad.close();
         }},
        {"close then reward", true,
         [](FakeAdMobRewarded& ad) {
             ad.close();
             ad.pay();
         }},
        {"reward twice", true,
         [](FakeAdMobRewarded& ad) {
             ad.pay();
             ad.pay();
             ad.close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        std::shared_ptr<FakeAdMobRewarded> ad = admob.fillRewarded();
        PlayerPrefs::SetInt(keys::kRemoveAdCount, 0);
        // Counted after the fill, so the increase of one belongs to this pass alone. A late or
        // repeated reward must not ask for another load.
        const size_t loadsBefore = admob.rewardedLoads.size();
        request();
        ASSERT_TRUE(ad->shown);
        EXPECT_EQ(granted(), 0);  // nothing before the reward is earned
        c.events(*ad);
        EXPECT_EQ(granted(), c.pays ? 1 : 0);
        EXPECT_EQ(admob.rewardedLoads.size(), loadsBefore + 1);  // the close asked for the next ad
    }
}

TEST_F(Rewarded, AStandInInterstitialGrantsJustBeforeItShows) {
    remote->rewardedState = "1";
    startOnNetworks();
    // With all three interstitial units failed there is nothing to stand in, so the first request
    // has to end in the notice without a grant.
    max.answerFailed(ads->InterstitialAdUnitId);
    max.answerFailed(ads->InterstitialAdUnitId_2);
    max.answerFailed(ads->InterstitialAdUnitId_3);
    request();
    EXPECT_EQ(granted(), 0);
    EXPECT_TRUE(active("adnotAvailible"));
    EXPECT_TRUE(max.shows.empty());

    // Only the second unit is filled, so the show must go to that one, and the rewarded count of 0
    // proves no rewarded ad was used.
    max.fillReady(ads->InterstitialAdUnitId_2);
    request();
    EXPECT_EQ(granted(), 1);
    EXPECT_EQ(max.shows, std::vector<std::string>{ads->InterstitialAdUnitId_2});
    EXPECT_EQ(max.rewardedShows, 0);
}

TEST_F(Rewarded, TheTenthRemoveAdsGrantHidesBothBannersAndLaterOnesOnlyCount) {
    startOnNetworks();
    // Starting at 9 puts the next grant on the threshold: 9 + 1 = 10 sets the unlock flag and
    // drops both banner positions from 1 to 0. The grant after it only moves the count to 11.
    PlayerPrefs::SetInt(keys::kRemoveAdCount, 9);
    ads->ShowSmallBanner(1);
    ads->ShowLargeBanner(1);
    // The reward type is static state read when the reward is earned. No offer was made here to
    // choose it, so it is set by hand before the direct call.
    AdRequests::rewardType = int(RewardType::RemoveAdsForTen);
    ads->userEarnedReward();
    EXPECT_EQ(granted(), 10);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::kAdsUnlocked), 1);
    EXPECT_EQ(ads->smallBannerAt, 0);
    EXPECT_EQ(ads->largeBannerAt, 0);
    ads->userEarnedReward();
    EXPECT_EQ(granted(), 11);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::kAdsUnlocked), 1);
}

TEST_F(Rewarded, TheAdFreeStateStillShowsAndGrants) {
    // Set before the start, because the start decides what to load: the rewarded ad is still
    // requested, the interstitials are not.
    PlayerPrefs::SetInt(keys::kAdsUnlocked, 1);
    startOnNetworks();
    EXPECT_EQ(max.rewardedLoads, 1);
    EXPECT_TRUE(max.interstitialLoads.empty());
    max.rewardedReady = true;
    request();
    EXPECT_EQ(granted(), 1);
}

TEST_F(Rewarded, OfflineOrNotStartedEveryOfferShowsTheNoticeAndGrantsNothing) {
    // Not started yet: the networks have not reported.
    startManager();
    // An ad is marked ready, so the refusal can only come from the networks not having started.
    max.rewardedReady = true;
    request();
    EXPECT_TRUE(active("adnotAvailible"));
    max.reportInitialized();
    // Two seconds also outlast the first notice, so the loop's checks see a notice raised by their
    // own request.
    run(2);
    reach.set(platform::NetworkReachability::NotReachable);
    ads->CheckInternet();
    for (const char* network : {"1", "2"}) {
        remote->rewardNetwork = network;
        request();
        EXPECT_TRUE(active("adnotAvailible")) << network;
        run(1.6);
        EXPECT_FALSE(active("adnotAvailible")) << network;
    }
    EXPECT_EQ(granted(), 0);
    EXPECT_EQ(max.rewardedShows, 0);
}

TEST_F(Rewarded, RewardedLoadFailuresBackOffAndTheDoubleOfferFollowsItsRemoteValue) {
    startOnNetworks();
    for (int failure = 1; failure <= 3; ++failure) {
        platform::MaxErrorInfo e;
        e.code = platform::MaxErrorCode::NoFill;
        max.rewarded.loadFailed.raise(ads->RewardedAdUnitId, e);
        const int loads = max.rewardedLoads;
        // The wait doubles with each failure in a row: 2, 4, then 8 seconds. For the first,
        // nothing may load by 1.9 seconds and exactly one load must have been asked for by 2.1.
        run(std::exp2(failure) - 0.1);
        EXPECT_EQ(max.rewardedLoads, loads) << failure;
        run(0.2);
        EXPECT_EQ(max.rewardedLoads, loads + 1) << failure;
    }
    EXPECT_EQ(rt.log().count("Rewarded ad failed to load with error code: NoFill"), 3u);

    GameObject& panel = rt.createObject("Reward2xPanel");
    ads->Reward2xPanel = &panel;
    ads->show2xPanel();
    EXPECT_FALSE(panel.activeSelf());
    remote->Rwd2xPanel = "1";
    ads->show2xPanel();
    EXPECT_TRUE(panel.activeSelf());
    // The panel is still on from the step before, so this checks that the call leaves it on at
    // this value.
    remote->Rwd2xPanel = "5";
    ads->Show2xPanel();
    EXPECT_TRUE(panel.activeSelf());
}

}  // namespace
}  // namespace rr::game::test
