/*
 * Puts recording fakes in place of the ad networks and the two analytics services that the game
 * reaches through its platform service. A load request is stored or counted and nothing more
 * happens until the test raises an event or calls the stored callback, which hands control back to
 * the ad manager. The fixture registers the fakes before any manager exists, starts the manager
 * when asked and moves time on by running frames. The manager has to be destroyed while the fakes
 * are still alive.
 */
#pragma once
// A runtime with the ad manager, its notices, the remote values at their defaults and two scriptable
// ad networks: the test sees every request and answers it itself, on the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "game/ads/ads_manager.h"
#include "game/core/game_platform.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/scenes/game_scenes.h"
#include "game/services/fire_base_remote_config.h"
#include "platform/device/reachability.h"

namespace rr::game::test {

// Interstitials are tracked by ad unit id, because tests tell the slots apart. Rewarded, app open,
// banner and MREC calls ignore the id and share one flag or counter per format.
class FakeMax : public platform::MaxSdk {
public:
    int initializeCalls = 0;
    bool consent = false;
    // Requests are kept in order with repeats, so that loadsOf can tell a retry from a first load.
    std::vector<std::string> interstitialLoads;
    // Ids that have an ad to show: fillReady adds them and showInterstitial takes them out.
    std::vector<std::string> ready;
    std::vector<std::string> shows;
    int rewardedLoads = 0, rewardedShows = 0, appOpenLoads = 0, appOpenShows = 0;
    bool rewardedReady = false, appOpenReady = false, bannerShown = false, mrecShown = false;

    int loadsOf(const std::string& id) const { return int(std::count(interstitialLoads.begin(), interstitialLoads.end(), id)); }

    void setHasUserConsent(bool c) override { consent = c; }
    void initializeSdk() override { ++initializeCalls; }
    // True from the initializeSdk call on, even before reportInitialized raises the event.
    bool isInitialized() const override { return initializeCalls > 0; }
    void showMediationDebugger() override {}
    void loadInterstitial(const std::string& id) override { interstitialLoads.push_back(id); }
    bool isInterstitialReady(const std::string& id) const override {
        return std::find(ready.begin(), ready.end(), id) != ready.end();
    }
    void showInterstitial(const std::string& id, const std::string&) override {
        shows.push_back(id);
        // Showing uses up the ad, with every entry for the id removed if it was filled twice. No
        // event is raised here; the test ends the ad with close.
        ready.erase(std::remove(ready.begin(), ready.end(), id), ready.end());
    }
    void loadRewardedAd(const std::string&) override { ++rewardedLoads; }
    bool isRewardedAdReady(const std::string&) const override { return rewardedReady; }
    void showRewardedAd(const std::string&, const std::string&) override {
        ++rewardedShows;
        // The test sets rewardedReady itself, and one show clears it, so a second show needs it
        // set again.
        rewardedReady = false;
    }
    void loadAppOpenAd(const std::string&) override { ++appOpenLoads; }
    bool isAppOpenAdReady(const std::string&) const override { return appOpenReady; }
    void showAppOpenAd(const std::string&, const std::string&) override {
        ++appOpenShows;
        appOpenReady = false;
    }
    void createBanner(const std::string&, platform::MaxAdViewPosition) override {}
    void setBannerWidth(const std::string&, float) override {}
    void setBannerBackgroundColor(const std::string&, platform::MaxColor) override {}
    void showBanner(const std::string&) override { bannerShown = true; }
    void hideBanner(const std::string&) override { bannerShown = false; }
    void destroyBanner(const std::string&) override {}
    void createMRec(const std::string&, platform::MaxAdViewPosition) override {}
    void showMRec(const std::string&) override { mrecShown = true; }
    void hideMRec(const std::string&) override { mrecShown = false; }
    void destroyMRec(const std::string&) override {}

    void reportInitialized() { initialized.raise(platform::MaxSdkConfiguration{true, "US"}); }
    // Raises the event without touching `ready`, so a test can have a load reported while
    // isInterstitialReady still says no.
    void answerLoaded(const std::string& id) { interstitial.loaded.raise(id, info(id)); }
    /// A load of `id` answered: the slot is marked loaded and MAX calls the ad ready.
    void fillReady(const std::string& id) {
        // The id goes in before the event is raised, so a handler that asks isInterstitialReady
        // straight away gets true.
        ready.push_back(id);
        answerLoaded(id);
    }
    // Reports a load without fill. `ready` stays as it was, so an id filled earlier still counts
    // as ready.
    void answerFailed(const std::string& id) {
        platform::MaxErrorInfo e;
        e.code = platform::MaxErrorCode::NoFill;
        interstitial.loadFailed.raise(id, e);
    }
    void close(const std::string& id) { interstitial.hidden.raise(id, info(id)); }
    static platform::MaxAdInfo info(const std::string& id) {
        platform::MaxAdInfo i;
        i.adUnitIdentifier = id;
        i.adFormat = "INTER";
        return i;
    }
};

// An ad object good for one show: canShowAd turns false once it is shown or destroyed. Opening is
// reported from within show, while closing is left to the test.
class FakeAdMobInterstitial : public platform::AdMobInterstitialAd {
public:
    bool shown = false, destroyed = false;
    bool canShowAd() const override { return !shown && !destroyed; }
    void destroy() override { destroyed = true; }
    platform::AdMobResponseInfo responseInfo() const override { return {}; }
    void show() override {
        // Set before the event, so handlers of the opening already see canShowAd as false.
        shown = true;
        onAdFullScreenContentOpened.raise();
    }
};

class FakeAdMobRewarded : public platform::AdMobRewardedAd {
public:
    bool shown = false;
    std::function<void(const platform::AdMobReward&)> earned;
    bool canShowAd() const override { return !shown; }
    void destroy() override {}
    platform::AdMobResponseInfo responseInfo() const override { return {}; }
    void show(std::function<void(const platform::AdMobReward&)> userEarnedReward) override {
        shown = true;
        // The reward callback is held back, so the test decides whether the player earns anything,
        // and whether that comes before or after the ad closes.
        earned = std::move(userEarnedReward);
        onAdFullScreenContentOpened.raise();
    }
    // Needs a show first, as calling an empty std::function throws. The callback is kept, so a
    // second call pays again.
    void pay() { earned(platform::AdMobReward{"coins", 1}); }
    void close() { onAdFullScreenContentClosed.raise(); }
};

// Counts shows and raises no opened event, unlike the interstitial and rewarded fakes.
class FakeAdMobAppOpen : public platform::AdMobAppOpenAd {
public:
    int shows = 0;
    bool canShowAd() const override { return shows == 0; }
    void destroy() override {}
    platform::AdMobResponseInfo responseInfo() const override { return {}; }
    void show() override { ++shows; }
};

// Loading and showing are recorded separately, so a view can be shown without a load, and destroy
// leaves both flags as they are.
class FakeAdMobBannerView : public platform::AdMobBannerView {
public:
    bool shown = false, loaded = false;
    void loadAd(const platform::AdMobAdRequest&) override { loaded = true; }
    void show() override { shown = true; }
    void hide() override { shown = false; }
    void destroy() override {}
    platform::AdMobResponseInfo responseInfo() const override { return {}; }
};

class FakeAdMob : public platform::AdMobSdk {
public:
    // One interstitial request with the callback that answers it. It stays in `loads` after the
    // answer, so loadsOf counts requests made, not requests still open.
    struct Load {
        std::string adUnitId;
        platform::AdMobLoadCallback<platform::AdMobInterstitialAd> done;
    };
    // Empty until initialize is called; a test calls it to report that AdMob is up.
    std::function<void(const platform::AdMobInitializationStatus&)> initCompletion;
    std::vector<Load> loads;
    std::vector<platform::AdMobLoadCallback<platform::AdMobRewardedAd>> rewardedLoads;
    // These have no helper to answer them: the test calls the stored callback itself with an ad or
    // an error.
    std::vector<platform::AdMobLoadCallback<platform::AdMobAppOpenAd>> appOpenLoads;

    int loadsOf(const std::string& id) const {
        return int(std::count_if(loads.begin(), loads.end(), [&](const Load& l) { return l.adUnitId == id; }));
    }
    /// Answers the latest request for `id` with a fresh ad.
    std::shared_ptr<FakeAdMobInterstitial> fill(const std::string& id) {
        auto ad = std::make_shared<FakeAdMobInterstitial>();
        // A null error pointer marks success. The ad is shared with the callback, so the test can
        // go on to inspect the same object it handed out.
        latest(id).done(ad, nullptr);
        return ad;
    }
    void fail(const std::string& id) {
        platform::AdMobLoadAdError e;
        e.code = 3;
        e.message = "No fill.";
        // The error is a local, so the pointer the callback gets is valid for the length of that
        // call.
        latest(id).done(nullptr, &e);
    }

    void initialize(std::function<void(const platform::AdMobInitializationStatus&)> done) override {
        initCompletion = std::move(done);
    }
    void loadInterstitial(const std::string& id, const platform::AdMobAdRequest&,
                          platform::AdMobLoadCallback<platform::AdMobInterstitialAd> done) override {
        loads.push_back({id, std::move(done)});
    }
    void loadRewarded(const std::string&, const platform::AdMobAdRequest&,
                      platform::AdMobLoadCallback<platform::AdMobRewardedAd> done) override {
        rewardedLoads.push_back(std::move(done));
    }
    /// Answers the latest rewarded load with a fresh ad.
    std::shared_ptr<FakeAdMobRewarded> fillRewarded() {
        auto ad = std::make_shared<FakeAdMobRewarded>();
        // A rewarded load must have been requested before this, since it answers the last entry in
        // the list.
        rewardedLoads.back()(ad, nullptr);
        return ad;
    }
    void loadAppOpen(const std::string&, const platform::AdMobAdRequest&,
                     platform::AdMobLoadCallback<platform::AdMobAppOpenAd> done) override {
        appOpenLoads.push_back(std::move(done));
    }
    std::vector<std::shared_ptr<FakeAdMobBannerView>> views;
    std::shared_ptr<platform::AdMobBannerView> createBannerView(const std::string&, platform::AdMobAdSize,
                                                                platform::AdMobAdPosition) override {
        // The view is kept in `views` as well as returned, so the test sees what is done to the
        // very object the caller holds.
        return views.emplace_back(std::make_shared<FakeAdMobBannerView>());
    }

private:
    // Searches from the back, so a repeated id gives its newest request: after loads of A, B and
    // A, asking for A finds the third.
    Load& latest(const std::string& id) {
        auto it = std::find_if(loads.rbegin(), loads.rend(), [&](const Load& l) { return l.adUnitId == id; });
        EXPECT_NE(it, loads.rend()) << "no load of " << id;
        return *it;
    }
};

class FakeFirebase : public platform::FirebaseAnalytics {
public:
    struct Event {
        std::string name;
        std::vector<platform::FirebaseParameter> parameters;
    };
    std::vector<Event> events;
    void logEvent(const std::string& name, std::span<const platform::FirebaseParameter> parameters) override {
        // The span does not own its parameters, so they are copied out to remain readable after
        // the call returns.
        events.push_back({name, {parameters.begin(), parameters.end()}});
    }
};

class FakeSolarEngine : public platform::SolarEngine {
public:
    std::string preInitKey;
    platform::SolarEngineConfig config;
    std::vector<platform::SolarEngineImpression> impressions;
    void preInitSeSdk(const std::string& key) override { preInitKey = key; }
    void initSeSdk(const std::string&, const platform::SolarEngineConfig& c) override { config = c; }
    void trackAdImpression(const platform::SolarEngineImpression& i) override { impressions.push_back(i); }
};

// Members are destroyed in reverse order, so the fakes go before rt does. That is why the
// destructor body has to remove the manager itself.
struct AdsFixture : ::testing::Test {
    Runtime rt;
    FakeMax max;
    FakeAdMob admob;
    FakeFirebase firebase;
    FakeSolarEngine solar;
    platform::SettableReachability reach{platform::NetworkReachability::ViaWifi};
    FireBaseRemoteConfig* remote = nullptr;
    // Null until startManager has run, which the destructor checks for.
    AdsManager* ads = nullptr;

    AdsFixture() {
        auto& p = rt.service<GamePlatform>();
        p.setReachability(&reach);
        p.setMax(&max);
        p.setAdMob(&admob);
        p.setFirebase(&firebase);
        p.setSolarEngine(&solar);
        remote = &rt.createObject("FireBaseRemoteConfig").addComponent<FireBaseRemoteConfig>();
    }
    ~AdsFixture() override {
        // The manager lets go of the networks' events before they go.
        if (ads) rt.destroy(ads->gameObject());
        // A frame of no length gives the runtime a chance to carry out the destroy while the fakes
        // still exist.
        rt.frame(0);
    }

    /// The manager as the splash makes it, started, and 4 real seconds later past its network start.
    void startManager() {
        buildAdsManager(rt);
        ads = AdsManager::instance.get();
        ASSERT_TRUE(ads);
        // At the default step this is 82 frames, just over the 4 seconds.
        run(4.1);
    }
    /// The manager started with MAX reporting at once and every slot's first load asked for.
    void startOnNetworks() {
        // The manager comes first because it is what asks AdMob to initialize; the completion is
        // called only if that request was made.
        startManager();
        max.reportInitialized();
        if (admob.initCompletion) admob.initCompletion({});
        run(8.05);
    }
    /// Frames of real time `dt` until `seconds` have passed.
    void run(double seconds, double dt = 0.05) {
        // The small tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1,
        // which would otherwise cost an eleventh frame. A time that is no multiple of `dt` is
        // overshot, so 0.12 seconds at 0.05 runs three frames.
        for (double t = 0; t < seconds - 1e-9; t += dt) rt.frame(dt);
    }
    // An object of that name has to exist, since the result of find is used directly.
    bool active(const char* name) { return rt.find(name)->activeSelf(); }
};

}  // namespace rr::game::test
