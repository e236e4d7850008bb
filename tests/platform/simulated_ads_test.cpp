/*
 * Runs two simulated ad networks, MAX and AdMob, on a clock that only the tests move. The networks
 * share one relay, which holds answers until they are due, and one screen, which shows a single
 * full-screen ad at a time and reports when the game loses or regains focus. `run` plays a frame:
 * it advances the clock, has the relay hand over what is due and drains the queue. Handlers note
 * what they hear as short texts, so a test compares one list and thereby checks the order of
 * events as well as their content.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <thread>
#include <tuple>

#include <fmt/format.h>

#include "platform/ads/simulated_admob.h"
#include "platform/ads/simulated_max.h"

using namespace rr::platform;

namespace {

// The two forms of ad unit id: 16 hexadecimal digits for MAX, and for AdMob a prefix with 16
// digits, a slash and 10 more digits.
const std::string kMaxId = "3f1a9c0e5b7d2468";
const std::string kAdMobId = "ca-app-pub-7310000000000000/4100000001";

// The two networks on a clock the test moves; `run` hands over what is due and drains it, as a frame
// does. Every handler notes whether it ran on the test's (main) thread.
struct Networks {
    // Seconds on the test's clock. The relay reads it through a lambda each time it is asked, so
    // changing it is enough to move both networks.
    double t = 0;
    MainThreadQueue queue;
    AdRelay relay{queue, [this] { return t; }};
    // One entry for each change reported by the screen: false when an ad takes the focus, true
    // when the game has it back.
    std::vector<bool> focus;
    AdScreen screen{relay};
    SimulatedMax max{relay, screen};
    SimulatedAdMob admob{relay, screen};
    std::vector<std::string> events;
    const std::thread::id mainThread = std::this_thread::get_id();
    bool offMain = false;

    Networks() { screen.setFocusHandler([this](bool f) { focus.push_back(f); }); }

    void note(std::string e) {
        // Remembers a call from a wrong thread instead of failing on the spot; tests check
        // `offMain` at the end.
        if (std::this_thread::get_id() != mainThread) offMain = true;
        events.push_back(std::move(e));
    }
    // The order matters: the time moves first, the relay then puts what has become due into the
    // queue, and draining calls the handlers. With zero seconds it delivers what is already due.
    void run(double seconds = 0) {
        t += seconds;
        relay.pump();
        queue.drain();
    }
    // Covers interstitials alone. Subscribe before the load or show under test, since an event
    // raised earlier isn't heard.
    void listenMax() {
        max.interstitial.loaded.subscribe([this](const std::string& id, const MaxAdInfo&) { note("loaded " + id); });
        max.interstitial.loadFailed.subscribe([this](const std::string&, const MaxErrorInfo& e) {
            note(std::string("failed ") + std::string(maxErrorCodeName(e.code)));
        });
        max.interstitial.displayed.subscribe([this](const std::string&, const MaxAdInfo&) { note("displayed"); });
        max.interstitial.displayFailed.subscribe([this](const std::string&, const MaxErrorInfo& e, const MaxAdInfo&) {
            note(std::string("display failed ") + std::string(maxErrorCodeName(e.code)));
        });
        max.interstitial.hidden.subscribe([this](const std::string&, const MaxAdInfo&) { note("hidden"); });
        max.interstitial.revenuePaid.subscribe([this](const std::string&, const MaxAdInfo& i) {
            note("paid " + i.adFormat + " " + i.placement);
        });
    }
    std::shared_ptr<AdMobInterstitialAd> lastAd;  // the latest AdMob interstitial loaded
    /// The ad when it is answered inside the call.
    std::shared_ptr<AdMobInterstitialAd> loadAdMob(const std::string& id = kAdMobId) {
        // Cleared first, so an ad from an earlier load isn't returned when this one is answered
        // later. The result is then null and the ad arrives in `lastAd` on a later `run`.
        lastAd = nullptr;
        admob.loadInterstitial(id, {}, [this](std::shared_ptr<AdMobInterstitialAd> ad, const AdMobLoadAdError* e) {
            // The error is read only when there is no ad.
            note(ad ? "admob loaded" : "admob failed " + std::to_string(e->code));
            lastAd = std::move(ad);
        });
        return lastAd;
    }
    // Handlers belong to one ad object and not to the network, so each loaded ad needs this before
    // it is shown.
    void listenAdMob(AdMobFullScreenAd& ad) {
        ad.onAdFullScreenContentOpened.subscribe([this] { note("opened"); });
        ad.onAdFullScreenContentClosed.subscribe([this] { note("closed"); });
        ad.onAdFullScreenContentFailed.subscribe([this](const AdMobAdError& e) { note("open failed " + std::to_string(e.code)); });
        ad.onAdPaid.subscribe([this](const AdMobAdValue& v) { note("paid " + std::to_string(v.value) + " " + v.currencyCode); });
    }
};

struct Ads : Networks, ::testing::Test {};

// Traces two raises. During the first, the handler subscribes another, which doesn't hear the
// value 1. After the first is unsubscribed, the value 2 reaches the late one alone.
TEST(AdEvent, HandlersSubscribedDuringARaiseWaitForTheNextAndUnsubscribedOnesHearNoMore) {
    AdEvent<int> event;
    std::vector<std::string> heard;
    AdEvent<int>::Token first = event.subscribe([&](int v) {
        heard.push_back("first " + std::to_string(v));
        // The condition keeps a later raise from subscribing one more handler each time.
        if (v == 1) event.subscribe([&](int w) { heard.push_back("late " + std::to_string(w)); });
    });
    event.raise(1);
    event.unsubscribe(first);
    event.raise(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "late 2"}));
}

// Steps to just before each deadline and then onto it: 0.09 and 0.1 seconds for the
// initialisation, 0.99 and 1 second for the load.
TEST_F(Ads, MaxInitialisesAfterATenthAndAnswersALoadAfterASecond) {
    int inits = 0;
    max.initialized.subscribe([&](const MaxSdkConfiguration& c) {
        EXPECT_TRUE(c.isSuccessfullyInitialized);
        ++inits;
    });
    // Consent starts out as unset, which is different from a refusal.
    EXPECT_FALSE(max.userConsent());
    max.setHasUserConsent(true);
    EXPECT_EQ(max.userConsent(), true);
    max.initializeSdk();
    run(0.09);
    EXPECT_FALSE(max.isInitialized());
    run(0.01);
    EXPECT_TRUE(max.isInitialized());
    EXPECT_EQ(inits, 1);

    listenMax();
    max.loadInterstitial(kMaxId);
    run(0);  // never inside the call, nor on the frame it was asked in
    run(0.99);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(max.isInterstitialReady(kMaxId));
    run(0.01);
    EXPECT_EQ(events, std::vector<std::string>{"loaded " + kMaxId});
    EXPECT_TRUE(max.isInterstitialReady(kMaxId));
    // A unit that holds an ad keeps it; asking again is counted and not answered.
    max.loadInterstitial(kMaxId);
    run(2);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(max.loadRequests(AdTarget::unit(AdFormat::Interstitial, kMaxId)), 2);
    EXPECT_FALSE(offMain);
}

// An absent delay means that the answer never comes. AdMob answers at 2.5 seconds, while MAX is
// still not initialised after ten minutes more.
TEST_F(Ads, InitialisationCanBeDelayedOrNeverAnswered) {
    max.setInitDelay(std::nullopt);
    admob.setInitDelay(2.5);
    max.initializeSdk();
    bool admobDone = false;
    admob.initialize([&](const AdMobInitializationStatus&) { admobDone = true; });
    run(2.4);
    EXPECT_FALSE(admobDone);
    run(0.1);
    EXPECT_TRUE(admobDone);
    run(600);
    EXPECT_FALSE(max.isInitialized());
}

// Each bad id breaks its form in one way: a digit too few or too many, a letter past f, a dash for
// the slash, a space at the end. An id of the other network is refused too, and capital
// hexadecimal digits are accepted.
TEST_F(Ads, AdUnitIdsNotOfTheNetworksFormFailAsInvalidRequests) {
    struct Case {
        std::string id;
        bool max, admob;
    } cases[] = {
        {kMaxId, true, false},
        {"3F1A9C0E5B7D2468", true, false},
        {"3f1a9c0e5b7d246", false, false},
        {"3f1a9c0e5b7d24680", false, false},
        {"3f1a9c0e5b7d246g", false, false},
        {"", false, false},
        {kAdMobId, false, true},
        {"ca-app-pub-731000000000000/4100000001", false, false},
        {"ca-app-pub-7310000000000000/410000001", false, false},
        {"ca-app-pub-7310000000000000-4100000001", false, false},
        {"ca-app-pub-7310000000000000/4100000001 ", false, false},
    };
    listenMax();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(SimulatedMax::validAdUnitId(c.id), c.max);
        EXPECT_EQ(SimulatedAdMob::validAdUnitId(c.id), c.admob);
        events.clear();
        max.loadInterstitial(c.id);
        // MAX answers after its second has passed, bad ids included. AdMob further down answers
        // inside the call and needs no `run`.
        run(1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], c.max ? "loaded " + c.id : "failed InvalidAdUnitId");
        events.clear();
        loadAdMob(c.id);
        EXPECT_EQ(events, std::vector<std::string>{c.admob ? "admob loaded" : "admob failed 1"});
    }
}

// Follows one ad through its life. `show` takes the ad from its unit at once, but the events and
// the focus change wait for the next `run`.
TEST_F(Ads, AMaxAdIsShownOnceAndTakesTheFocusUntilClosed) {
    listenMax();
    max.loadInterstitial(kMaxId);
    run(1);
    max.showInterstitial(kMaxId, "LevelEnd");
    EXPECT_FALSE(max.isInterstitialReady(kMaxId));
    ASSERT_TRUE(max.showing());
    EXPECT_EQ(max.showing()->label, "Test ad: MAX interstitial");
    // Both networks use the same screen, yet each reports only an ad of its own.
    EXPECT_FALSE(admob.showing());
    run(0);
    EXPECT_EQ(focus, std::vector<bool>{false});
    // Refused because the unit no longer holds an ad, so the error is FullscreenAdNotReady
    // although an ad is on the screen.
    max.showInterstitial(kMaxId, "LevelEnd");  // the same ad again
    run(0);
    EXPECT_TRUE(screen.close());
    // The first close took the ad down; with nothing left to close, the answer is false.
    EXPECT_FALSE(screen.close());
    run(0);
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(events, (std::vector<std::string>{"loaded " + kMaxId, "displayed", "paid INTER LevelEnd",
                                                "display failed FullscreenAdNotReady", "hidden"}));
    EXPECT_FALSE(offMain);
}

// The same life for an AdMob ad, where the ad object and not the unit id says whether it can be
// shown. A second `show` on the object fails with code 1 and leaves the ad that is up alone.
TEST_F(Ads, AnAdMobAdIsShownOnceAndTakesTheFocusUntilClosed) {
    auto ad = loadAdMob();  // answered inside the call
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->canShowAd());
    listenAdMob(*ad);
    ad->show();
    EXPECT_FALSE(ad->canShowAd());
    ad->show();
    run(0);
    EXPECT_EQ(focus, std::vector<bool>{false});
    ASSERT_TRUE(admob.showing());
    EXPECT_EQ(admob.showing()->adUnitId, kAdMobId);
    screen.close();
    run(0);
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    // AdMob counts in millionths: 4200 is 0.0042 USD.
    EXPECT_EQ(events, (std::vector<std::string>{"admob loaded", "opened", "paid 4200 USD", "open failed 1", "closed"}));
    EXPECT_FALSE(offMain);
}

// Two separate reasons for a late answer. Asynchronous loads wait for the next `run` even when it
// adds no time; a latency holds the answer back until its seconds have passed.
TEST_F(Ads, AdMobAnswersLaterWhenAsynchronousOrGivenALatency) {
    admob.setAsynchronous(true);
    EXPECT_FALSE(loadAdMob());
    EXPECT_TRUE(events.empty());
    run(0);
    EXPECT_EQ(events, std::vector<std::string>{"admob loaded"});
    EXPECT_TRUE(lastAd);

    // Switched off again, so that the latency alone delays the second load.
    admob.setAsynchronous(false);
    admob.setLatency(AdTarget::of(AdFormat::Interstitial), 3);
    events.clear();
    loadAdMob();
    run(2.9);
    EXPECT_TRUE(events.empty());
    run(0.1);
    EXPECT_EQ(events, std::vector<std::string>{"admob loaded"});
    EXPECT_FALSE(offMain);
}

// A setting can apply to a whole network, to a format or to one unit. With NoFill for the network
// and Fill for `kMaxId`, that unit loads and the other one doesn't.
TEST_F(Ads, TheNarrowestSettingDecidesHowALoadIsAnswered) {
    const std::string other = "8b2e4d6f0a1c3579";
    listenMax();
    max.setAnswer(AdTarget::all(), AdAnswer::NoFill);
    max.setAnswer(AdTarget::unit(AdFormat::Interstitial, kMaxId), AdAnswer::Fill);
    max.loadInterstitial(kMaxId);
    max.loadInterstitial(other);
    run(1);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded " + kMaxId, "failed NoFill"}));

    // A wider setting made later replaces the narrower ones under it.
    max.setAnswer(AdTarget::of(AdFormat::Interstitial), AdAnswer::Silent);
    max.loadInterstitial(other);
    // An hour passes without an event, so a silent load neither fills nor fails.
    run(3600);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(max.loadRequests(AdTarget::unit(AdFormat::Interstitial, other)), 2);
    // One request for `kMaxId` and two for the other unit. Requests are counted when they are
    // made, whatever their answer.
    EXPECT_EQ(max.loadRequests(AdTarget::of(AdFormat::Interstitial)), 3);
    EXPECT_EQ(max.loadRequests(AdTarget::of(AdFormat::Rewarded)), 0);

    // A silent load stays outstanding: asking again is counted and still unanswered.
    max.loadInterstitial(other);
    run(3600);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(max.loadRequests(AdTarget::all()), 4);
    // The networks count separately: the four MAX loads leave AdMob at zero.
    EXPECT_EQ(admob.loadRequests(AdTarget::all()), 0);

    // Limited to rewarded ads, so the interstitial load that follows is still filled while the
    // rewarded one fails with code 3.
    admob.setAnswer(AdTarget::of(AdFormat::Rewarded), AdAnswer::NoFill);
    events.clear();
    loadAdMob();
    admob.loadRewarded(kAdMobId, {}, [this](std::shared_ptr<AdMobRewardedAd> ad, const AdMobLoadAdError* e) {
        note(ad ? "rewarded loaded" : "rewarded failed " + e->toString());
    });
    EXPECT_EQ(events, (std::vector<std::string>{
                          "admob loaded", "rewarded failed Code: 3, Message: No fill., Domain: com.google.android.gms.ads"}));
}

// Makes both networks fail at the moment of showing. The ad is used up all the same, but the
// screen stays empty and the focus never moves.
TEST_F(Ads, ADisplayFailureUsesTheAdAndLeavesTheScreenFree) {
    listenMax();
    max.setDisplayFail(AdTarget::of(AdFormat::Interstitial), true);
    admob.setDisplayFail(AdTarget::all(), true);
    max.loadInterstitial(kMaxId);
    run(1);
    max.showInterstitial(kMaxId, "");
    auto ad = loadAdMob();
    listenAdMob(*ad);
    ad->show();
    run(0);
    EXPECT_FALSE(screen.showing());
    EXPECT_TRUE(focus.empty());
    EXPECT_FALSE(max.isInterstitialReady(kMaxId));
    EXPECT_FALSE(ad->canShowAd());
    // The AdMob load was answered inside its call, so it comes before the MAX failure, which was
    // waiting for `run` although that `show` was made earlier.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded " + kMaxId, "admob loaded", "display failed AdDisplayFailed",
                                                "open failed 0"}));
}

// The AdMob ad is up first, so the MAX one is refused because the screen is taken, even though its
// unit has an ad ready.
TEST_F(Ads, OneFullScreenAdAtATime) {
    listenMax();
    max.loadInterstitial(kMaxId);
    run(1);
    auto ad = loadAdMob();
    listenAdMob(*ad);
    ad->show();
    max.showInterstitial(kMaxId, "");
    run(0);
    EXPECT_EQ(admob.showing()->format, AdFormat::Interstitial);
    EXPECT_EQ(events.back(), "display failed FullscreenAdAlreadyShowing");
}

// A rewarded ad shown and closed `closeAt` seconds later, in half-second frames, with the frames after
// the close run too. Each event is noted with the seconds from the show to the frame it reached the
// game in, and a reward with whether its ad was still up.
struct Rewarded : Networks {
    const std::string maxId = "5a7c9e1b3d5f7092";
    // Clock reading at the moment of the show, from which noted times are counted. It stays zero
    // for AdMob, whose ad loads and shows before the clock has moved.
    double shownAt = 0;

    // The `g` format drops needless zeros, so five seconds read "5" and four and a half "4.5", as
    // in the expected lists.
    void noteAt(const std::string& e) { note(fmt::format("{:g} {}", t - shownAt, e)); }
    void noteReward() { noteAt(screen.showing() ? "reward (up)" : "reward"); }
    // The first `run` delivers what the show itself caused, at time 0. Half-second steps are exact
    // in binary, so 4.5 seconds take nine frames and the noted times compare as plain text.
    void watch(double closeAt) {
        run(0);
        for (double at = 0; at < closeAt; at += 0.5) run(0.5);
        screen.close();
        // No time passes in these frames; they give events handed over after the close a chance to
        // arrive, such as a late reward.
        for (int i = 0; i < 3; ++i) run(0);
    }
    void watchMax(double closeAt) {
        max.rewarded.displayed.subscribe([this](const std::string&, const MaxAdInfo&) { noteAt("displayed"); });
        max.rewarded.hidden.subscribe([this](const std::string&, const MaxAdInfo&) { noteAt("hidden"); });
        max.rewarded.receivedReward.subscribe(
            [this](const std::string&, const MaxReward&, const MaxAdInfo&) { noteReward(); });
        max.loadRewardedAd(maxId);
        run(1);
        // The load took a second, so times must count from here and not from zero.
        shownAt = t;
        max.showRewardedAd(maxId, "");
        ASSERT_EQ(screen.showing()->label, "Test ad: MAX rewarded");
        watch(closeAt);
    }
    void watchAdMob(double closeAt) {
        std::shared_ptr<AdMobRewardedAd> ad;
        admob.loadRewarded(kAdMobId, {}, [&](std::shared_ptr<AdMobRewardedAd> a, const AdMobLoadAdError*) { ad = a; });
        ASSERT_TRUE(ad);
        // Subscribed between load and show, as the opening would otherwise be missed.
        ad->onAdFullScreenContentOpened.subscribe([this] { noteAt("opened"); });
        ad->onAdFullScreenContentClosed.subscribe([this] { noteAt("closed"); });
        ad->show([this](const AdMobReward&) { noteReward(); });
        watch(closeAt);
    }
};

struct RewardedAds : Rewarded, ::testing::Test {};

// Each case on networks of its own.
TEST_F(RewardedAds, MaxReportsTheRewardWhileTheAdIsUpAfterItIsHiddenOrNever) {
    // MAX has no countdown here: with BeforeClose the reward arrives at 0 seconds, together with
    // the display. With AfterClose it follows the hidden event on the same clock reading.
    struct Case {
        RewardTiming timing;
        std::vector<std::string> events;
    } cases[] = {
        {RewardTiming::BeforeClose, {"0 displayed", "0 reward (up)", "1 hidden"}},
        {RewardTiming::AfterClose, {"0 displayed", "1 hidden", "1 reward"}},
        {RewardTiming::Never, {"0 displayed", "1 hidden"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.timing));
        // A new object for each case, so that settings, clock and events of one case don't leak
        // into the next.
        Rewarded fresh;
        fresh.max.setRewardTiming(c.timing);
        fresh.watchMax(1);
        EXPECT_EQ(fresh.events, c.events);
        EXPECT_FALSE(fresh.offMain);
    }
}

// The countdown lasts 5 seconds unless a case sets another. Closing at 4.5 seconds earns nothing,
// while closing at 5 or later does, with AfterClose moving the report behind the close.
TEST_F(RewardedAds, AdMobPaysWhenItsCountdownRunsOutWhileTheAdIsUp) {
    struct Case {
        const char* what;
        RewardTiming timing;
        // Empty leaves the network's own countdown in place, whereas 0 is a real setting that pays
        // at once.
        std::optional<double> delay;
        double closeAt;
        std::vector<std::string> events;
    } cases[] = {
        {"watched to the end", RewardTiming::BeforeClose, {}, 6, {"0 opened", "5 reward (up)", "6 closed"}},
        {"closed early", RewardTiming::BeforeClose, {}, 4.5, {"0 opened", "4.5 closed"}},
        {"closed as it runs out", RewardTiming::BeforeClose, {}, 5, {"0 opened", "5 reward (up)", "5 closed"}},
        {"a shorter countdown", RewardTiming::BeforeClose, 2, 3, {"0 opened", "2 reward (up)", "3 closed"}},
        {"a shorter one closed early", RewardTiming::BeforeClose, 2, 1.5, {"0 opened", "1.5 closed"}},
        {"no countdown", RewardTiming::BeforeClose, 0, 1, {"0 opened", "0 reward (up)", "1 closed"}},
        {"reported after the close", RewardTiming::AfterClose, {}, 5.5, {"0 opened", "5.5 closed", "5.5 reward"}},
        {"after the close, closed early", RewardTiming::AfterClose, {}, 4.5, {"0 opened", "4.5 closed"}},
        {"never reported", RewardTiming::Never, {}, 60, {"0 opened", "60 closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rewarded fresh;
        fresh.admob.setRewardTiming(c.timing);
        // Tests whether a delay is present and not whether it differs from zero, so the case with
        // 0 does reach the network.
        if (c.delay) fresh.admob.setRewardDelay(*c.delay);
        fresh.watchAdMob(c.closeAt);
        // A minute more, long enough for a countdown that outlived its ad to pay by mistake and
        // show up in the list.
        fresh.run(60);
        EXPECT_EQ(fresh.events, c.events);
        EXPECT_FALSE(fresh.offMain);
    }
}

// Frame times summed in doubles can land a hair short of the countdown's end; a close on that frame, before
// the countdown's hand-over, still earns the reward, and it still comes before the close.
TEST_F(RewardedAds, AdMobClosedOnTheFrameTheCountdownRunsOutPaysOnceBeforeTheClose) {
    std::shared_ptr<AdMobRewardedAd> ad;
    admob.loadRewarded(kAdMobId, {}, [&](std::shared_ptr<AdMobRewardedAd> a, const AdMobLoadAdError*) { ad = a; });
    ad->onAdFullScreenContentClosed.subscribe([this] { note("closed"); });
    ad->show([this](const AdMobReward& r) { note(r.type + " " + std::to_string(int(r.amount))); });
    // A point on the relay's clock and not a duration. The ad was shown at 0, so the countdown
    // ends at 5.
    ASSERT_TRUE(screen.showing()->rewardAt);
    EXPECT_EQ(*screen.showing()->rewardAt, 5);
    run(0);
    // Set directly instead of through `run`, so the relay isn't pumped and the countdown's own
    // hand-over can't happen before the close.
    t = 5 - 1e-12;
    screen.close();
    run(0);
    // A second frame, in which a reward paid twice would turn up.
    run(0);
    EXPECT_EQ(events, (std::vector<std::string>{"coins 1", "closed"}));
}

// The MAX rewarded ad is shown at 3 + 1 = 4 seconds and its reward time is 4 too, so nothing is
// left to count. The interstitial has no reward time at all.
TEST_F(RewardedAds, OnlyRewardedAdsCountDownAndAMaxOneHasPaidOnceUp) {
    run(3);
    max.loadRewardedAd(maxId);
    max.loadInterstitial(kMaxId);
    run(1);
    max.showInterstitial(kMaxId, "");
    EXPECT_FALSE(screen.showing()->rewardAt);
    // The screen has to be free before the next show, which would be refused otherwise.
    screen.close();
    max.showRewardedAd(maxId, "");
    EXPECT_EQ(screen.showing()->rewardAt, 4);
}

// Creating a MAX banner also loads it, but the payment waits until it is shown. Hiding it and
// showing it again doesn't pay a second time.
TEST_F(Ads, BannersLoadWhenCreatedAndPayOnceShown) {
    int maxPaid = 0;
    max.banner.revenuePaid.subscribe([&](const std::string&, const MaxAdInfo& i) {
        EXPECT_EQ(i.adFormat, "BANNER");
        ++maxPaid;
    });
    max.createBanner("d4f6a8c0e2b41357", MaxAdViewPosition::TopRight);
    run(1);
    EXPECT_TRUE(max.view("d4f6a8c0e2b41357")->loaded);
    EXPECT_EQ(maxPaid, 0);
    max.showBanner("d4f6a8c0e2b41357");
    max.hideBanner("d4f6a8c0e2b41357");
    max.showBanner("d4f6a8c0e2b41357");
    run(0);
    EXPECT_EQ(maxPaid, 1);

    // An AdMob view needs an explicit `loadAd` and then shows and pays by itself. Its medium
    // rectangle size makes the request count as MRec.
    auto view = admob.createBannerView("ca-app-pub-7310000000000000/4100000007", AdMobAdSize::mediumRectangle(),
                                       AdMobAdPosition::BottomRight);
    std::vector<int64_t> paid;
    view->onAdPaid.subscribe([&](const AdMobAdValue& v) { paid.push_back(v.value); });
    view->loadAd({});
    run(0);
    EXPECT_EQ(paid, std::vector<int64_t>{4500});
    EXPECT_EQ(admob.loadRequests(AdTarget::of(AdFormat::MRec)), 1);
    EXPECT_EQ(max.loadRequests(AdTarget::of(AdFormat::Banner)), 1);
}

// Reads the screen's list of banners after each step. A MAX banner is listed while it is both
// loaded and shown, so dropping either condition empties the list.
TEST_F(Ads, BannersAreOnTheScreenWhileShownAndLoadedWhereTheyWereAnchored) {
    // Turns each banner into one text with its label, size and unit, and reads the screen anew on
    // every call.
    auto onScreen = [this] {
        std::vector<std::string> up;
        for (const ShownBanner& b : screen.banners())
            up.push_back(fmt::format("{} {}x{} {}", b.label, b.width, b.height, b.adUnitId));
        return up;
    };
    const std::string small = "d4f6a8c0e2b41357", rect = "e5a7b9c1d3f50246";
    // Set before the banner is created; the width of 468 then appears in the list beside a height
    // of 50.
    max.setBannerWidth(small, 468);
    max.createBanner(small, MaxAdViewPosition::TopRight);
    max.showBanner(small);
    EXPECT_TRUE(onScreen().empty());  // shown, but not loaded yet
    run(1);
    EXPECT_EQ(onScreen(), std::vector<std::string>{"Test ad: MAX banner 468x50 " + small});
    max.setAnswer(AdTarget::of(AdFormat::MRec), AdAnswer::NoFill);
    max.createMRec(rect, MaxAdViewPosition::BottomRight);
    max.showMRec(rect);
    run(1);
    EXPECT_EQ(onScreen().size(), 1u);  // a failed load shows nothing
    max.hideBanner(small);
    EXPECT_TRUE(onScreen().empty());
    // Shown again first, so that the empty list afterwards comes from the destruction and not from
    // the earlier hiding.
    max.showBanner(small);
    max.destroyBanner(small);
    EXPECT_TRUE(onScreen().empty());

    // AdMob shows a view once it loads, until it is hidden or destroyed.
    const std::string admobRect = "ca-app-pub-7310000000000000/4100000007";
    auto view = admob.createBannerView(admobRect, AdMobAdSize::mediumRectangle(), AdMobAdPosition::BottomRight);
    view->loadAd({});
    EXPECT_EQ(onScreen(), std::vector<std::string>{"Test ad: AdMob MREC 300x250 " + admobRect});
    const ShownBanner b = screen.banners().at(0);
    EXPECT_EQ(b.anchor, BannerAnchor::BottomRight);
    view->hide();
    EXPECT_TRUE(onScreen().empty());
    // Brought back for the same reason: `destroy` has to remove a view that is visible.
    view->show();
    view->destroy();
    EXPECT_TRUE(onScreen().empty());
}

// Works out where a banner lies in pixels from its size in points. The cases give three pixels a
// point at 480 dpi, one and a half at 240 and one at 160, and still one at 96.
TEST(BannerRect, ABannerLiesAtItsAnchorInPixelsOfTheScreensDensity) {
    struct Case {
        BannerAnchor anchor;
        float width, height, dpi;
        int screenW, screenH;
        PixelRect expected;
    };
    const Case cases[] = {
        {BannerAnchor::TopRight, 468, 50, 96, 1280, 720, {812, 0, 468, 50}},         // a desktop: a pixel a point
        {BannerAnchor::BottomRight, 300, 250, 96, 800, 600, {500, 350, 300, 250}},
        {BannerAnchor::TopLeft, 320, 50, 480, 2400, 1080, {0, 0, 960, 150}},         // three pixels a point
        {BannerAnchor::BottomCenter, 320, 50, 240, 1280, 720, {400, 645, 480, 75}},
        {BannerAnchor::Center, 300, 250, 160, 1280, 720, {490, 235, 300, 250}},
    };
    for (const Case& c : cases) {
        ShownBanner b;
        b.anchor = c.anchor;
        b.width = c.width;
        b.height = c.height;
        // At 240 dpi, 320 by 50 points become 480 by 75 pixels. Centred at the bottom of a 1280 by
        // 720 screen that gives x = (1280 - 480) / 2 = 400 and y = 720 - 75 = 645.
        PixelRect r = bannerRect(b, c.screenW, c.screenH, c.dpi);
        // `std::tie` compares the four fields as one tuple, so no comparison of rectangles is
        // needed.
        EXPECT_EQ(std::tie(r.x, r.y, r.w, r.h), std::tie(c.expected.x, c.expected.y, c.expected.w, c.expected.h))
            << c.width << "x" << c.height << " at " << c.dpi << " dpi";
    }
}

// A set revenue holds for one format of one network. The rewarded ad pays the 0.05 it was given,
// and the interstitial shown after it keeps the usual 0.0042.
TEST_F(Ads, TheNextImpressionsOfAFormatPayWhatWasSet) {
    std::vector<double> maxPaid;
    max.rewarded.revenuePaid.subscribe([&](const std::string&, const MaxAdInfo& i) { maxPaid.push_back(i.revenue); });
    max.interstitial.revenuePaid.subscribe([&](const std::string&, const MaxAdInfo& i) { maxPaid.push_back(i.revenue); });
    max.loadRewardedAd(kMaxId);
    max.loadInterstitial(kMaxId);
    run(1);
    max.setRevenue(AdFormat::Rewarded, 0.05);  // after the load: the impression still pays it
    max.showRewardedAd(kMaxId, {});
    run(0);
    // Frees the screen for the interstitial, since one full-screen ad is allowed at a time.
    screen.close();
    max.showInterstitial(kMaxId, {});
    run(0);
    EXPECT_EQ(maxPaid, (std::vector<double>{0.05, 0.0042}));

    std::vector<int64_t> admobPaid;
    // In millionths, unlike the MAX setting above: 9000 stands for 0.009.
    admob.setRevenueMicros(AdFormat::Banner, 9000);
    auto banner = admob.createBannerView("ca-app-pub-7310000000000000/4100000006",
                                         AdMobAdSize::currentOrientationAnchoredAdaptive(468), AdMobAdPosition::TopRight);
    banner->onAdPaid.subscribe([&](const AdMobAdValue& v) { admobPaid.push_back(v.value); });
    banner->loadAd({});
    run(0);
    // The MAX interstitial is still up. It didn't hinder the banner, but the AdMob interstitial
    // below couldn't open over it.
    screen.close();
    auto inter = loadAdMob();
    inter->onAdPaid.subscribe([&](const AdMobAdValue& v) { admobPaid.push_back(v.value); });
    inter->show();
    run(0);
    EXPECT_EQ(admobPaid, (std::vector<int64_t>{9000, 4200}));
}

// One load is waiting when the relay shuts down and another is asked for afterwards. Ten seconds
// would be enough for both, yet neither is answered.
TEST_F(Ads, NothingIsHandedOverOnceTheRelayIsShutDown) {
    listenMax();
    max.loadInterstitial(kMaxId);
    relay.shutDown();
    max.loadInterstitial("8b2e4d6f0a1c3579");
    run(10);
    EXPECT_TRUE(events.empty());
    // Draining would empty the queue in any case, so it is the missing events that show nothing
    // was delivered; this adds that nothing is left behind.
    EXPECT_TRUE(queue.empty());
}

}  // namespace
