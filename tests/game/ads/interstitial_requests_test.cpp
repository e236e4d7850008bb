/*
 * Follows interstitial requests from the rule that admits them to the ad shown, the banners put
 * back and the scene loaded. showInterstitialAd takes a kind of request (1 for menu placements, 2
 * for level ends, 3 for the way to the next level) and a placement or level; the remote value for
 * that kind decides. ShowInterstitial then walks the slots for an ad. Level ends and transitions
 * go on whether or not an ad shows, so most tests fill a slot and look at both outcomes. Tables
 * reset the fake's ready ads and the manager's loaded flag together, as a slot needs both.
 */
#include "ads_fixture.h"
#include "game/core/modes.h"
#include "game/race/level_manager.h"

namespace rr::game::test {
namespace {

/// The manager on started networks beside a menu and a gameplay scene (with a level manager), so that
/// requests can be followed into the scene they load.
struct Requests : AdsFixture {
    void SetUp() override {
        rt.scenes().registerScene(scene::kMenu, "Menu", [](Runtime&) {});
        rt.scenes().registerScene(scene::kGameplay, "Gameplay",
                                  [](Runtime& r) { r.createObject("LevelManager").addComponent<LevelManager>(); });
        PlayerPrefs::SetInt(keys::kFirstTimer, 1);
        startOnNetworks();
        // Forgets the loads made by the start, so the tests count only their own. The manager's
        // flags for requests still out remain set.
        max.interstitialLoads.clear();
        admob.loads.clear();
    }
    void loadGameplay() {
        rt.scenes().loadScene(scene::kGameplay);
        // The frame lets the new scene come up, after which the level manager's instance is set.
        rt.frame(0.05);
        ASSERT_TRUE(LevelManager::instance);
    }
    int activeScene() { return rt.scenes().activeScene().buildIndex(); }
    void fillMax(int slot) {
        const std::string* ids[] = {&ads->InterstitialAdUnitId, &ads->InterstitialAdUnitId_2,
                                    &ads->InterstitialAdUnitId_3};
        // Slots are numbered from 1, the array from 0.
        max.fillReady(*ids[slot - 1]);
    }
};

TEST_F(Requests, MenuPlacementsFollowMaxAdmobAd) {
    struct Case {
        const char* maxAdmobAd;
        int placement;
        bool interstitial;
        int largeBannerAt;
    };
    // "5" admits placements 2 and 4, "1" only placement 1. Placement 4 puts up the large banner
    // with or without an ad, and a pair the rule does not know does nothing.
    const Case cases[] = {
        {"5", 1, false, 0}, {"5", 2, true, 0}, {"5", 3, false, 0}, {"5", 4, true, 1},
        {"1", 1, true, 0},  {"1", 2, false, 0}, {"1", 4, false, 1}, {"7", 9, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.maxAdmobAd) + " placement " + std::to_string(c.placement));
        remote->maxAdmobAd = c.maxAdmobAd;
        max.shows.clear();
        ads->HideLargeBanner();
        // Filled for each row, so a row without a show was refused by the rule and did not merely
        // lack an ad.
        fillMax(1);
        ads->showInterstitialAd(1, c.placement);
        // Slot 1 shows its notice before the ad, and 1.1 seconds cover the notice, the show and
        // the return of the banners.
        run(1.1);
        EXPECT_EQ(max.shows.size(), c.interstitial ? 1u : 0u);
        EXPECT_EQ(ads->largeBannerAt, c.largeBannerAt);
        max.ready.clear();
        ads->maxInterLoaded_1 = false;
    }
}

TEST_F(Requests, MenuPlacementsWaitForTheLevelWiseLevel) {
    remote->levelWiseAd = "3";
    fillMax(1);
    // Three unlocked levels do not pass a value of "3"; the fourth does.
    PlayerPrefs::SetInt(PrefKeys::_CAMPIAGN_UNLOCKED_LEVELS_PP, 3);
    ads->showInterstitialAd(1, 1);
    run(1.1);
    EXPECT_TRUE(max.shows.empty());
    EXPECT_TRUE(ads->timer2);  // a request that passed its test still marks the cooldown
    PlayerPrefs::SetInt(PrefKeys::_CAMPIAGN_UNLOCKED_LEVELS_PP, 4);
    ads->showInterstitialAd(1, 1);
    run(1.1);
    EXPECT_EQ(max.shows.size(), 1u);
}

TEST_F(Requests, WinLoseThreeShowsLevelEndAdsFromLevelThree) {
    loadGameplay();
    remote->WinLose = "3";
    // Below level three the large banner appears without an ad, even though slot 1 is ready.
    for (int level : {1, 2}) {
        fillMax(1);
        ads->showInterstitialAd(2, level);
        run(1.1);
        EXPECT_TRUE(max.shows.empty()) << level;
        EXPECT_EQ(ads->largeBannerAt, 2) << level;
        EXPECT_EQ(ads->smallBannerAt, 0) << level;
        max.ready.clear();
        ads->maxInterLoaded_1 = false;
    }
    fillMax(1);
    ads->showInterstitialAd(2, 3);
    EXPECT_EQ(ads->largeBannerAt, 0);  // hidden under the ad
    run(1.1);
    EXPECT_EQ(max.shows.size(), 1u);
    EXPECT_EQ(ads->largeBannerAt, 2);

    // With the free bikes on offer the large banner waits until bikes 2 to 6 are all owned.
    remote->freeitem = "1";
    for (bool allOwned : {false, true}) {
        // In the first pass only bike 6 is missing, which shows that a single unowned bike is
        // enough to hold the banner back.
        for (int bike = 2; bike <= 6; ++bike) PlayerPrefs::SetInt(bikeLockKey(bike), allOwned || bike < 6 ? 1 : 0);
        // Slot 2 shows without the notice, so a tenth of a second is enough to see the banner's
        // state.
        fillMax(2);
        ads->showInterstitialAd(2, 4);
        run(0.1);
        EXPECT_EQ(ads->largeBannerAt, allOwned ? 2 : 0) << allOwned;
    }
}

TEST_F(Requests, WinLoseZeroWithFreeItemsShowsTheLargeBannerOnlyOnAFailure) {
    loadGameplay();
    remote->WinLose = "0";
    remote->freeitem = "1";
    // Put up first, so that the request has something to take down when the level was not failed.
    ads->ShowLargeBanner(2);
    ads->showInterstitialAd(2, 7);
    EXPECT_EQ(ads->largeBannerAt, 0);
    LevelManager::instance->fail = true;
    ads->showInterstitialAd(2, 7);
    EXPECT_EQ(ads->largeBannerAt, 2);
    EXPECT_TRUE(max.shows.empty());
}

TEST_F(Requests, TheNextLevelTransitionFollowsOnNextAd) {
    struct Case {
        const char* onNextAd;
        int level;
        bool interstitial;
        double wait;
        int scene;
    };
    // The wait is three seconds without an ad and six with one. "1" brings an ad at level 5 but
    // not at 4, "2" already at 4. "3" and "4" lead to the menu, with and without an ad, and the
    // unknown "9" loads the next level plainly.
    const Case cases[] = {
        {"1", 4, false, 3, scene::kGameplay}, {"1", 5, true, 6, scene::kGameplay}, {"0", 5, false, 3, scene::kGameplay},
        {"2", 4, true, 6, scene::kGameplay},  {"3", 2, true, 6, scene::kMenu},     {"4", 2, false, 3, scene::kMenu},
        {"9", 2, false, 3, scene::kGameplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("OnNextAd ") + c.onNextAd + " level " + std::to_string(c.level));
        // Starts from the scene the row does not lead to, so the load shows as a change of the
        // active scene.
        rt.scenes().loadScene(scene::kMenu == c.scene ? scene::kGameplay : scene::kMenu);
        rt.frame(0.05);
        rt.setTimeScale(1);  // the waits are in game time; the ride runs it faster
        const int before = activeScene();
        remote->OnNextAd = c.onNextAd;
        max.shows.clear();
        ads->HideLargeBanner();
        // What an earlier row left would spoil this one: the flag stays set after a move to the
        // menu, and a running second cooldown would hold back the ad.
        ads->Nextadcheck = false;
        ads->showTime2 = 0;
        fillMax(1);
        ads->showInterstitialAd(3, c.level);
        // Stops a tenth of a second before the load is due; the run of 0.2 further down crosses
        // that moment.
        run(c.wait - 0.1);
        EXPECT_EQ(activeScene(), before);
        EXPECT_EQ(max.shows.size(), c.interstitial ? 1u : 0u);
        if (!c.interstitial && std::string(c.onNextAd) == "1") {
            EXPECT_EQ(ads->largeBannerAt, 2);
        }
        run(0.2);
        EXPECT_EQ(activeScene(), c.scene);
        EXPECT_EQ(ads->Nextadcheck, c.scene == scene::kMenu);
        max.ready.clear();
        ads->maxInterLoaded_1 = false;
    }
}

TEST_F(Requests, ANextLevelAlwaysLoadsWhenNoAdMayFollow) {
    // The second cooldown running, a closed gate, and values that do not parse: each still loads.
    struct Case {
        const char* what;
        std::function<void(Requests&)> set;
    };
    const Case cases[] = {
        {"second cooldown", [](Requests& t) { t.ads->showTime2 = 30; }},
        {"ad-free", [](Requests&) { PlayerPrefs::SetInt(keys::kAdsUnlocked, 1); }},
        {"adDelay2", [](Requests& t) { t.remote->adDelay2 = "soon"; }},
        {"WinLose", [](Requests& t) { t.remote->WinLose = "x"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt.scenes().loadScene(scene::kMenu);
        rt.frame(0.05);
        // An ad is ready in each case, so its absence comes from the obstacle set on the next
        // line.
        fillMax(1);
        c.set(*this);
        ads->showInterstitialAd(3, 1);
        // Six seconds is the longest wait a transition has, so the level must be loaded by now in
        // any case.
        run(6.1);
        EXPECT_TRUE(max.shows.empty());
        EXPECT_EQ(activeScene(), scene::kGameplay);
        // Undoes all four obstacles, whichever was set, so that the cases stay independent.
        ads->showTime2 = 0;
        PlayerPrefs::SetInt(keys::kAdsUnlocked, 0);
        remote->adDelay2 = "0";
        remote->WinLose = "1";
        max.ready.clear();
        ads->maxInterLoaded_1 = false;
    }
}

TEST_F(Requests, MaxSlotOneShowsBetweenItsNotice) {
    fillMax(1);
    ads->ShowInterstitial(4, 0);
    // One short frame is enough for the notice to go up, the loaded flag to drop and the app-open
    // permission to be withdrawn, all before the ad shows.
    rt.frame(0.01);
    EXPECT_TRUE(active("AdMightAppear"));
    EXPECT_FALSE(ads->maxInterLoaded_1);
    EXPECT_FALSE(ads->isOpenAdAllow);
    // The ad follows the notice by about 0.7 seconds: nothing at 0.66, shown at 0.76. The notice
    // stays up over the show and is gone at 1.06.
    run(0.65);
    EXPECT_TRUE(max.shows.empty());
    run(0.1);
    EXPECT_EQ(max.shows, std::vector<std::string>{ads->InterstitialAdUnitId});
    EXPECT_TRUE(active("AdMightAppear"));
    run(0.3);
    EXPECT_FALSE(active("AdMightAppear"));
    EXPECT_EQ(ads->largeBannerAt, 2);
    EXPECT_EQ(ads->smallBannerAt, 2);  // bannerAd "3" after a restart

    // Its loaded flag went with the show: closing it asks for the next ad.
    max.close(ads->InterstitialAdUnitId);
    EXPECT_EQ(max.loadsOf(ads->InterstitialAdUnitId), 1);
}

TEST_F(Requests, TheWalkFallsBackSlotBySlotAndReportsWhenNothingIsReady) {
    // The start's request for slot 1 is still out, and a slot in that state does not ask again.
    // Failing it lets the walk's own load be counted below.
    max.answerFailed(ads->InterstitialAdUnitId);
    fillMax(2);
    ads->ShowInterstitial(3, 0);
    rt.frame(0.01);
    // Slot 2 goes at once, without the notice; the empty slot 1 it passed was asked to load.
    EXPECT_EQ(max.shows, std::vector<std::string>{ads->InterstitialAdUnitId_2});
    EXPECT_FALSE(active("AdMightAppear"));
    EXPECT_EQ(max.loadsOf(ads->InterstitialAdUnitId), 1);
    EXPECT_EQ(ads->largeBannerAt, 2);

    // A slot marked loaded that MAX does not call ready is passed over like an empty one.
    ads->maxInterLoaded_3 = true;
    max.shows.clear();
    ads->ShowInterstitial(3, 0);
    rt.frame(0.01);
    EXPECT_TRUE(max.shows.empty());
}

TEST_F(Requests, AnAdMobSlotHoldingAUsedAdEndsTheWalk) {
    max.answerFailed(ads->InterstitialAdUnitId);  // the start's request, whose flag slot 1 shares
    remote->interNetwork = "2";
    // Slot 1 holds a shown ad; slot 2 holds a fresh one that must not be reached.
    auto used = std::make_shared<FakeAdMobInterstitial>();
    used->shown = true;
    ads->interstitial = used;
    auto fresh = std::make_shared<FakeAdMobInterstitial>();
    ads->interstitial_2 = fresh;
    // A used ad still occupies slot 1, so the walk neither loads there nor goes on to slot 2.
    ads->ShowInterstitial(1, 1);
    run(1.1);
    EXPECT_FALSE(fresh->shown);
    EXPECT_TRUE(admob.loads.empty());

    // With slot 1 empty the walk loads it and shows slot 2 at once.
    ads->interstitial.reset();
    ads->ShowInterstitial(1, 1);
    rt.frame(0.01);
    EXPECT_TRUE(fresh->shown);
    EXPECT_EQ(admob.loadsOf(ads->admob_InterID), 1);
}

TEST_F(Requests, TimedRequestsRespectTheFirstCooldownAndStillRestoreBanners) {
    fillMax(1);
    // Five seconds outlast the run, so the cooldown refuses the ad. The banner comes back all the
    // same, and without a show the cooldown is not marked.
    ads->showTime = 5;
    ads->showInterstitialAd_WithTimer(2);
    run(1.1);
    EXPECT_TRUE(max.shows.empty());
    EXPECT_EQ(ads->largeBannerAt, 2);
    EXPECT_FALSE(ads->timer);

    ads->showTime = 0;
    ads->showInterstitialAd_WithTimer(1);
    rt.frame(0.01);
    EXPECT_TRUE(ads->timer);  // set before the notice's wait
    run(1.1);
    EXPECT_EQ(max.shows.size(), 1u);
    EXPECT_EQ(ads->smallBannerAt, 1);
}

TEST_F(Requests, AClosedGateLeavesTheBannersAlone) {
    PlayerPrefs::SetInt(keys::kAdsUnlocked, 1);
    // Position 1 differs from the 2 in the requests below, so a request that touched the banners
    // would show as a changed position.
    ads->ShowLargeBanner(1);
    ads->ShowSmallBanner(1);
    fillMax(1);
    ads->ShowInterstitial(2, 5);
    ads->showInterstitialAd(2, 5);
    ads->showInterstitialAd_WithTimer(2);
    run(1.1);
    EXPECT_TRUE(max.shows.empty());
    EXPECT_EQ(ads->largeBannerAt, 1);
    EXPECT_EQ(ads->smallBannerAt, 1);
    // A request stopped at the gate does not mark the second cooldown, unlike one that passes it
    // and is refused by its level.
    EXPECT_FALSE(ads->timer2);
}

}  // namespace
}  // namespace rr::game::test
