/*
 * Drives the ads manager through its start-up, its ad gate, its cooldowns and the automatic ad of
 * a ride, with the fixture's fake MAX and AdMob standing in for the networks. The tests set
 * preferences and remote values first, since the start already acts on several of them, then start
 * the manager, move time with run or single frames, and read the result from the fakes' records,
 * the panels and the time scale. AutoAd adds a gameplay scene whose level manager can pause the
 * countdown. The time scale matters throughout: some waits go on at 0, others stand still.
 */
#include "ads_fixture.h"

#include "game/core/modes.h"
#include "game/race/level_manager.h"

namespace rr::game::test {
namespace {

using AdsStart = AdsFixture;

TEST_F(AdsStart, AFirstStartWithAConnectionStandsStillUntilMaxReports) {
    startManager();
    EXPECT_EQ(max.initializeCalls, 1);
    EXPECT_TRUE(max.consent);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::kFirstTimer), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::kPlayCount), 1);
    // Time scale 0 holds the game. Waiting alone does not release it, as the second of run below
    // shows; only the report from MAX does.
    EXPECT_EQ(rt.time().timeScale, 0);
    run(1);
    EXPECT_EQ(rt.time().timeScale, 0);
    EXPECT_FALSE(AdsManager::IsInitialize);
    max.reportInitialized();
    EXPECT_TRUE(AdsManager::IsInitialize);
    EXPECT_EQ(rt.time().timeScale, 1);
}

TEST_F(AdsStart, LaterStartsNeverStandStill) {
    // The stored mark must be there before the manager is built, because it is what tells a later
    // start from the first one.
    PlayerPrefs::SetInt(keys::kFirstTimer, 1);
    buildAdsManager(rt);
    ads = AdsManager::instance.get();
    // 100 frames of 0.05 s cover five seconds. The check sits inside the loop because a standstill
    // of a single frame would be gone by the end.
    for (int i = 0; i < 100; ++i) {
        rt.frame(0.05);
        ASSERT_EQ(rt.time().timeScale, 1) << "frame " << i;
    }
    EXPECT_EQ(max.initializeCalls, 1);
}

TEST_F(AdsStart, AnOfflineStartWaitsBehindItsPanelUntilTheConnectionReturns) {
    reach.set(platform::NetworkReachability::NotReachable);
    startManager();
    EXPECT_TRUE(active("InternetImage"));
    EXPECT_TRUE(ads->isInternet);
    EXPECT_EQ(rt.time().timeScale, 0);
    EXPECT_EQ(max.initializeCalls, 0);
    // The mark is not written while offline, so this start does not use up the first start.
    EXPECT_NE(PlayerPrefs::GetInt(keys::kFirstTimer), 1);

    // Still offline, the retry puts up a checking panel for about two seconds: up at 1.9, gone at
    // 2.1, with the offline panel still there. The time scale is 0 all along, so this wait counts
    // real seconds.
    ads->tryAgain();
    EXPECT_TRUE(active("checkInternet"));
    run(1.9);
    EXPECT_TRUE(active("checkInternet"));
    run(0.2);
    EXPECT_FALSE(active("checkInternet"));
    EXPECT_TRUE(active("InternetImage"));
    EXPECT_EQ(rt.time().timeScale, 0);

    // With a connection the same call lets the game go at once, without the two seconds of
    // checking.
    reach.set(platform::NetworkReachability::ViaCarrier);
    ads->tryAgain();
    EXPECT_FALSE(active("InternetImage"));
    EXPECT_FALSE(ads->isInternet);
    EXPECT_EQ(rt.time().timeScale, 1);

    // The start-up watchdog, 30 real seconds in, finds the connection and starts the networks once more.
    run(38.2 - 6.2);
    // 2.1 seconds ran before the connection came back and 32 after it, 34.1 together, which is
    // past the watchdog's 30.
    EXPECT_EQ(max.initializeCalls, 1);
}

TEST_F(AdsStart, WithEveryNetworkOnAdMobMaxStillStartsAndOnlyResumesTheGame) {
    // Pointers to members let one loop put all five choices on "2". This has to happen before the
    // start, which picks the networks by them.
    for (std::string FireBaseRemoteConfig::*key : {&FireBaseRemoteConfig::interNetwork, &FireBaseRemoteConfig::smllBnrNetwork,
                      &FireBaseRemoteConfig::rectBnrNetwork, &FireBaseRemoteConfig::openAdNetwork,
                      &FireBaseRemoteConfig::rewardNetwork})
        remote->*key = "2";
    startManager();
    EXPECT_TRUE(admob.initCompletion);
    EXPECT_EQ(max.initializeCalls, 1);
    max.reportInitialized();
    EXPECT_TRUE(AdsManager::IsInitialize);
    EXPECT_EQ(rt.time().timeScale, 1);
    // The later MAX slots would ask within about eight seconds, so ten are enough to catch a stray
    // load. AdMob's stored completion is not called here, and its slots ask for nothing either.
    run(10);
    EXPECT_TRUE(max.interstitialLoads.empty());
    EXPECT_TRUE(admob.loads.empty());
}

TEST_F(AdsStart, RemoteValuesThatDoNotParseEndTheirOperationOnly) {
    // "6b" begins with a digit, so a parse that stops at the first bad character would take it as
    // 6. The whole value has to be refused, and that ends the start before MAX is initialized or
    // the play count is written.
    remote->versionNumber = "6b";
    startManager();
    EXPECT_EQ(max.initializeCalls, 0);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::kPlayCount), 0);
    EXPECT_EQ(rt.time().timeScale, 1);
    EXPECT_TRUE(rt.log().contains("versionNumber"));

    // The failed start leaves the manager usable: with a value that parses, the same object can be
    // started again.
    remote->versionNumber = "6";
    ads->InitializeAd();
    max.reportInitialized();
    // The 12 is a marker. It tells a countdown left alone by the failed parse from one that was
    // reset to 0.
    ads->showTimegameplay = 12;
    remote->autoad = "soon";
    ads->setTimeGameplay();
    EXPECT_FLOAT_EQ(ads->showTimegameplay, 12);
    EXPECT_FALSE(ads->noAutoAd);
    EXPECT_FLOAT_EQ(ads->GetAutoAdTime(), 0);
    run(1);  // the game goes on
}

TEST_F(AdsStart, TheAdFreeStateClosesTheGateAndLoadsNoInterstitial) {
    // Set before the start, so that the slots' first loads are already held back. MAX itself is
    // still initialized; it is AdAllow that answers no.
    PlayerPrefs::SetInt(keys::kAdsUnlocked, 1);
    startOnNetworks();
    EXPECT_TRUE(AdsManager::IsInitialize);
    EXPECT_FALSE(ads->AdAllow());
    EXPECT_TRUE(max.interstitialLoads.empty());
    remote->autoad = "30";
    ads->setTimeGameplay();
    EXPECT_EQ(ads->showTimegameplay, 0);
}

TEST_F(AdsStart, TheNoAdNoticeStaysUpForOneAndAHalfRealSeconds) {
    buildAdsManager(rt);
    ads = AdsManager::instance.get();
    // With game time stopped, the panel can only go away if its wait counts real seconds.
    rt.setTimeScale(0);
    ads->startRoutine(ads->NoAd());
    EXPECT_TRUE(active("adnotAvailible"));
    run(1.4);
    EXPECT_TRUE(active("adnotAvailible"));
    run(0.2);
    EXPECT_FALSE(active("adnotAvailible"));
}

TEST_F(AdsStart, ASecondManagerRemovesItselfAndTheFirstStays) {
    startManager();
    rt.createObject("AdsManager").addComponent<AdsManager>();
    rt.frame(0.05);
    EXPECT_EQ(AdsManager::instance.get(), ads);
    // Objects are counted by name, so the second manager's whole game object has to be gone after
    // the frame, not just its component.
    EXPECT_EQ(rt.findAllNamed("AdsManager").size(), 1u);
}

TEST_F(AdsStart, CooldownValuesThatDoNotParseFallBack) {
    buildAdsManager(rt);
    ads = AdsManager::instance.get();
    struct Case {
        bool second;  // the second cooldown, otherwise the first
        const char* value;
        float seconds;
    };
    // The fallbacks differ: a bad value gives the first cooldown 20 seconds and the second none.
    // "7.5" makes sure fractions are kept.
    const Case cases[] = {{false, "abc", 20}, {false, "7.5", 7.5f}, {true, "abc", 0}, {true, "3", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        (c.second ? remote->adDelay2 : remote->adDelay) = c.value;
        ads->startRoutine(c.second ? ads->DecreaseAddelay2() : ads->DecreaseAddelay());
        // A reference to the manager's own field, not a copy, so the checks after each run see the
        // countdown move.
        const float& left = c.second ? ads->showTime2 : ads->showTime;
        EXPECT_FLOAT_EQ(left, c.seconds);
        rt.setTimeScale(0);  // real seconds
        // A fallback of 0 has no time before its end to look at, and 0 - 0.1 would ask for a
        // negative run.
        if (c.seconds > 0) {
            run(c.seconds - 0.1);
            EXPECT_GT(left, 0);
        }
        run(0.2);
        // For "7.5" 7.6 seconds have passed by now, and the value is exactly 0: the countdown
        // stops there instead of going below.
        EXPECT_EQ(left, 0);
        rt.setTimeScale(1);
    }
}

/// The manager over a gameplay scene with a level under way and its networks started.
struct AutoAd : AdsFixture {
    void SetUp() override {
        rt.scenes().registerScene(scene::kGameplay, "Gameplay",
                                  [](Runtime& r) { r.createObject("LevelManager").addComponent<LevelManager>(); });
        PlayerPrefs::SetInt(keys::kFirstTimer, 1);
        startManager();
        max.reportInitialized();
        rt.scenes().loadScene(scene::kGameplay);
        rt.frame(0.05);
        ASSERT_TRUE(LevelManager::instance);
        // Set after the level is up, because a ride changes the time scale; at 1 the seconds
        // passed to run equal the game seconds of the countdown.
        rt.setTimeScale(1);
    }
    std::string label() { return rt.find("AutoAdTimer")->getComponent<ui::Text>()->text; }
    /// Each auto ad takes slot 1, which shows its notice first.
    int requests() { return int(max.shows.size()) + (active("AdMightAppear") ? 1 : 0); }
};

TEST_F(AutoAd, CountsItsLastFiveSecondsOnItsPanelThenAsksForAnInterstitial) {
    remote->autoad = "30";
    ads->setTimeGameplay();
    max.fillReady(ads->InterstitialAdUnitId);
    EXPECT_FLOAT_EQ(ads->showTimegameplay, 30);
    // 30 - 24.9 leaves 5.1 seconds, just above the five at which the panel comes up.
    run(24.9);
    EXPECT_FALSE(active("AutoAdTimerparent"));

    // Paused, the countdown stands still with its panel hidden.
    LevelManager::instance->NoAutoAd = true;
    const float left = ads->showTimegameplay;
    run(10);
    EXPECT_FLOAT_EQ(ads->showTimegameplay, left);
    EXPECT_FALSE(active("AutoAdTimerparent"));
    LevelManager::instance->NoAutoAd = false;

    std::vector<std::string> shown;
    // The limit of 200 frames, ten seconds, ends the loop if no request ever comes; about 5.1
    // seconds should do. A label is recorded only when it changes, so each number appears once.
    for (int frames = 0; requests() == 0 && frames < 200; ++frames) {
        rt.frame(0.05);
        if (active("AutoAdTimerparent") && (shown.empty() || shown.back() != label())) shown.push_back(label());
    }
    // The label drops the fraction: the panel opens just under five seconds and reads "4", and the
    // last second reads "0".
    EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
    EXPECT_EQ(requests(), 1);
    EXPECT_FALSE(active("AutoAdTimerparent"));
    // The request itself arms the next period of 30, with no new call of setTimeGameplay.
    EXPECT_FLOAT_EQ(ads->showTimegameplay, 30);
    run(1);
    EXPECT_EQ(max.shows, std::vector<std::string>{ads->InterstitialAdUnitId});
    EXPECT_EQ(ads->smallBannerAt, 2);
}

TEST_F(AutoAd, ZeroSwitchesAutoAdsOffForTheRestOfTheRun) {
    max.fillReady(ads->InterstitialAdUnitId);
    remote->autoad = "10";
    ads->setTimeGameplay();
    remote->autoad = "0";
    ads->setTimeGameplay();  // the next level
    EXPECT_TRUE(ads->noAutoAd);
    // The period armed before still counts down and shows its end, and then asks for nothing.
    run(9);
    // One of the ten seconds is left, so the panel is up although the switch is already off.
    EXPECT_TRUE(active("AutoAdTimerparent"));
    run(2);
    EXPECT_EQ(requests(), 0);
    // A later "10" does not lift the switch: 11 seconds, more than a full period, bring no
    // request.
    remote->autoad = "10";
    ads->setTimeGameplay();
    run(11);
    EXPECT_EQ(requests(), 0);
}

}  // namespace
}  // namespace rr::game::test
