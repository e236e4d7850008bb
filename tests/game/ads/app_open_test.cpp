/*
 * Checks when app-open ads may show: at launch, on a return to the app, after an earlier ad has
 * closed, and in the ad-free state. The fakes count loads and shows, and the tests switch the
 * focus off and on to act out leaving and coming back. The permission flag isOpenAdAllow links the
 * cases, as a show uses it up and a closed ad gives it back with a delay. The last test follows
 * the loading bar, which has to finish even with no ad to show.
 */
#include "ads_fixture.h"
#include "game/core/ui_build.h"
#include "game/menus/loading_bar.h"

namespace rr::game::test {
namespace {

using AppOpen = AdsFixture;

TEST_F(AppOpen, TheLaunchAdWaitsForTheLevelWiseLevel) {
    remote->openAdNetwork = "1";
    remote->levelWiseOpenAd = "3";
    // The value has to be exceeded: with "3", three unlocked levels show nothing and four show the
    // ad.
    for (int unlocked : {3, 4}) {
        SCOPED_TRACE(unlocked);
        PlayerPrefs::SetInt(PrefKeys::_CAMPIAGN_UNLOCKED_LEVELS_PP, unlocked);
        // The manager starts only on the first pass, with three levels unlocked, so the second
        // pass proves that the level is read at each show.
        if (!ads) startOnNetworks();
        max.appOpenReady = true;
        max.appOpenShows = 0;
        ads->isOpenAdAllow = true;
        ads->ShowAppOpen();
        EXPECT_EQ(max.appOpenShows, unlocked == 4 ? 1 : 0);
        // Only a real show uses up the permission; a refused one leaves it for later.
        EXPECT_EQ(ads->isOpenAdAllow, unlocked != 4);
    }
}

TEST_F(AppOpen, TheAdFreeStateLoadsAndShowsNoAppOpenAd) {
    PlayerPrefs::SetInt(keys::kAdsUnlocked, 1);
    remote->AppSwitch = "1";
    startOnNetworks();
    EXPECT_TRUE(admob.appOpenLoads.empty());
    remote->openAdNetwork = "1";
    max.appOpenReady = true;
    ads->isOpenAdAllow = true;
    ads->ShowAppOpen();
    rt.setFocus(false);
    rt.setFocus(true);
    rt.frame(0.05);
    EXPECT_EQ(max.appOpenShows, 0);
    EXPECT_EQ(max.appOpenLoads, 0);
}

TEST_F(AppOpen, AnAdMobAppOpenAdExpiresFourHoursAfterItLoads) {
    remote->openAd = "0";
    remote->AppSwitch = "1";
    startOnNetworks();
    ASSERT_EQ(admob.appOpenLoads.size(), 1u);  // only loaded: the launch ad is off
    auto ad = std::make_shared<FakeAdMobAppOpen>();
    // The load is answered by hand, with an ad and no error, and the ad's age counts from here.
    admob.appOpenLoads.back()(ad, nullptr);
    run(3 * 3600, 60);
    ads->ShowAppOpenSwitch();
    EXPECT_EQ(ad->shows, 1);

    auto late = std::make_shared<FakeAdMobAppOpen>();
    ad->onAdFullScreenContentClosed.raise();  // its close asks for the next
    ASSERT_EQ(admob.appOpenLoads.size(), 2u);
    admob.appOpenLoads.back()(late, nullptr);
    // One minute past the four hours. The expired ad is not shown, and the attempt asks for a
    // replacement, which makes the third load.
    run(4 * 3600 + 60, 60);
    ads->ShowAppOpenSwitch();
    EXPECT_EQ(late->shows, 0);
    EXPECT_EQ(admob.appOpenLoads.size(), 3u);
}

TEST_F(AppOpen, AnAdShownSoonAfterAnotherClosedBringsNoReturnToAppAdWhenItCloses) {
    remote->AppSwitch = "3";
    startOnNetworks();
    max.fillReady(ads->InterstitialAdUnitId_2);
    max.rewarded.loaded.raise(ads->RewardedAdUnitId, FakeMax::info(ads->RewardedAdUnitId));
    max.rewardedReady = true;
    max.close(ads->InterstitialAdUnitId_2);  // an interstitial closes: returns are served 2 s later
    run(1);
    AdRequests::rewardType = 0;
    ads->ShowRewardedAd();  // another ad within those 2 s
    // The interstitial closed three seconds ago, so its permission was due a second ago. The
    // rewarded ad opened in between, and the flag has to stay down.
    run(2);
    EXPECT_FALSE(ads->isOpenAdAllow);
    rt.setFocus(false);
    rt.setFocus(true);  // the rewarded ad closes
    rt.frame(0.05);
    EXPECT_TRUE(max.shows.empty());
}

TEST_F(AppOpen, TheAdFreeStateStillFillsTheStartUpBarAndStartsTheCooldowns) {
    PlayerPrefs::SetInt(keys::kAdsUnlocked, 1);
    startOnNetworks();
    GameObject& canvas = build::canvas(rt, "Canvas");
    ui::Image& fill = build::image(rt, "fillBar", canvas, {}, {100, 10}, {1, 1, 1, 1});
    fill.setFillAmount(0);
    auto& bar = canvas.addComponent<LoadingBar>();
    bar.fillBar = &fill;
    bar.loadingBar = &fill.gameObject();
    // Just past the fill time. The bar still hides, sets its flags and starts the first cooldown
    // from adDelay, so a start without ads does not hang on it.
    run(LoadingBar::kFillSeconds + 0.1);
    EXPECT_FALSE(fill.gameObject().activeSelf());
    EXPECT_TRUE(bar.onceAllow && bar.isAppOpen);
    EXPECT_FLOAT_EQ(ads->showTime, std::stof(remote->adDelay));
    EXPECT_EQ(max.appOpenShows + max.appOpenLoads, 0);
}

}  // namespace
}  // namespace rr::game::test
