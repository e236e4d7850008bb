/*
 * Follows the three interstitial slots through load, answer, show, close and retry on MAX and
 * AdMob. Each slot keeps its own request flag, loaded state and retry count, and the tests drive
 * them by answering the fakes by unit id. A slot asks for an ad only when it has none and no
 * request is out. Failed loads are retried on game time, while a watchdog on real time repeats a
 * load that gets no answer; tests of one keep the other out of the way. Closing an ad asks for the
 * next and may restart the cooldowns.
 */
#include "ads_fixture.h"

namespace rr::game::test {
namespace {

using Slots = AdsFixture;

TEST_F(Slots, MaxSlotsLoadOneAfterAnotherAndEachAnswersOnlyItsOwnUnit) {
    startManager();
    max.reportInitialized();
    const std::string id1 = ads->InterstitialAdUnitId, id2 = ads->InterstitialAdUnitId_2,
                      id3 = ads->InterstitialAdUnitId_3;
    EXPECT_EQ(id1, remote->maxInter1);
    EXPECT_EQ(max.loadsOf(id1), 1);
    EXPECT_TRUE(ads->InterstitalRequest_Insession);
    // The slots ask four seconds apart: slot 2 is still silent at 3.9 and has asked at 4.1, and
    // slot 3 has asked by 8.0.
    run(3.9);
    EXPECT_EQ(max.loadsOf(id2), 0);
    run(0.2);
    EXPECT_EQ(max.loadsOf(id2), 1);
    run(3.9);
    EXPECT_EQ(max.loadsOf(id3), 1);

    // Slot 2 is answered while slot 1 still waits, so a flag set on the wrong slot would show.
    max.answerLoaded(id2);
    EXPECT_TRUE(ads->maxInterLoaded_2);
    EXPECT_FALSE(ads->InterstitalRequest_Insession_2);
    EXPECT_FALSE(ads->maxInterLoaded_1);
    EXPECT_TRUE(ads->InterstitalRequest_Insession);
    max.answerLoaded("0000000000000000");
    EXPECT_FALSE(ads->maxInterLoaded_1 || ads->maxInterLoaded_3);

    // A slot with an ad, or with a request out, asks for nothing more.
    ads->LoadInterstitial_Max_2();
    ads->LoadInterstitial_Max();
    EXPECT_EQ(max.loadsOf(id2), 1);
    EXPECT_EQ(max.loadsOf(id1), 1);
}

TEST_F(Slots, SlotsSharingAUnitAnswerEachOthersEvents) {
    // With one unit in slots 1 and 3, a single answer fills both, because events are matched by
    // unit id and not by the request behind them.
    remote->maxInter3 = remote->maxInter1;
    startOnNetworks();
    max.answerLoaded(ads->InterstitialAdUnitId);
    EXPECT_TRUE(ads->maxInterLoaded_1);
    EXPECT_TRUE(ads->maxInterLoaded_3);
}

TEST_F(Slots, ClosingAMaxInterstitialRestartsOnlyTheCooldownsThatAreOpenAndMarked) {
    startOnNetworks();
    const std::string id1 = ads->InterstitialAdUnitId;
    max.answerLoaded(id1);
    ads->maxInterLoaded_1 = false;  // shown
    // A close restarts a cooldown only if it is marked and has run down to 0. The first meets both
    // and loses its mark; the second is marked but still has 5 seconds, so it keeps them and its
    // mark.
    ads->timer = true;
    ads->showTime = 0;
    ads->timer2 = true;
    ads->showTime2 = 5;  // still running: left alone
    max.close(id1);
    EXPECT_FLOAT_EQ(ads->showTime, std::stof(remote->adDelay));
    EXPECT_FALSE(ads->timer);
    EXPECT_TRUE(ads->timer2);
    EXPECT_FLOAT_EQ(ads->showTime2, 5);
    EXPECT_EQ(max.loadsOf(id1), 2);
    // A close of another unit is not this slot's.
    max.close("0123456789abcdef");
    EXPECT_EQ(max.loadsOf(id1), 2);
}

TEST_F(Slots, AdMobSlotsHoldTheirAdUntilTheNextLoadReplacesIt) {
    remote->interNetwork = "2";
    remote->resetTimer = "1";
    startOnNetworks();
    const std::string id3 = ads->admob_InterID_3;
    EXPECT_EQ(admob.loadsOf(ads->admob_InterID), 1);
    EXPECT_EQ(admob.loadsOf(ads->admob_InterID_2), 1);
    ASSERT_EQ(admob.loadsOf(id3), 1);
    EXPECT_TRUE(max.interstitialLoads.empty());

    auto ad = admob.fill(id3);
    EXPECT_EQ(ads->interstitial_3, ad);
    EXPECT_FALSE(ads->InterstitalRequest_Insession_3);
    ads->loadInter_Admob_3();
    EXPECT_EQ(admob.loadsOf(id3), 1);

    // Shown, the ad stays in its slot, used; closing it asks for the next one, which replaces it.
    ads->isOpenAdAllow = false;
    // Neither cooldown is at 0, so only resetTimer can explain that both restart. 99 is far from
    // the remote values they must end on.
    ads->showTime = ads->showTime2 = 99;
    ad->show();
    EXPECT_EQ(ads->interstitial_3, ad);
    ad->onAdFullScreenContentClosed.raise();
    // The close destroys the old ad and empties the slot before the new request goes out, so a
    // used ad is not left behind while the load runs.
    EXPECT_TRUE(ad->destroyed);
    EXPECT_FALSE(ads->interstitial_3);
    EXPECT_EQ(admob.loadsOf(id3), 2);
    EXPECT_TRUE(ads->InterstitalRequest_Insession_3);
    // With resetTimer "1" the close restarts both cooldowns; the app-switch permission comes back
    // two game seconds later.
    EXPECT_FLOAT_EQ(ads->showTime, std::stof(remote->adDelay));
    EXPECT_FLOAT_EQ(ads->showTime2, std::stof(remote->adDelay2));
    run(1.9);
    EXPECT_FALSE(ads->isOpenAdAllow);
    run(0.2);
    EXPECT_TRUE(ads->isOpenAdAllow);

    admob.fail(id3);
    EXPECT_FALSE(ads->InterstitalRequest_Insession_3);
    EXPECT_EQ(ads->retryAttempt_3, 1);
    EXPECT_TRUE(rt.log().contains("interstitial ad failed to load an ad with error : "));
}

TEST_F(Slots, FailedLoadsBackOffOnGameTimeAndASuccessStartsOver) {
    remote->loadTimer2 = "100000";  // the watchdog stays out of this
    startOnNetworks();
    const std::string id2 = ads->InterstitialAdUnitId_2;
    ASSERT_EQ(max.loadsOf(id2), 1);
    // Fails the request that is out and checks that the next goes out within a tenth of a second
    // of the delay. That leaves a request out again, so calls can follow one another.
    auto failAndWait = [&](double delay) {
        SCOPED_TRACE(delay);
        const int loads = max.loadsOf(id2);
        max.answerFailed(id2);
        EXPECT_FALSE(ads->InterstitalRequest_Insession_2);
        run(delay - 0.1);
        EXPECT_EQ(max.loadsOf(id2), loads);
        run(0.2);
        EXPECT_EQ(max.loadsOf(id2), loads + 1);
    };
    // The delay is 2 to the power of the attempt, held at 64 from the sixth on: 2, 4, 8, 16, 32,
    // 64, 64. The count itself goes on to 7.
    for (double delay : {2, 4, 8, 16, 32, 64, 64}) failAndWait(delay);
    EXPECT_EQ(ads->retryAttempt_2, 7);
    EXPECT_TRUE(rt.log().contains("Max_Failed"));

    // A paused game holds the retry.
    max.answerFailed(id2);
    const int loads = max.loadsOf(id2);
    rt.setTimeScale(0);
    run(100);
    EXPECT_EQ(max.loadsOf(id2), loads);
    rt.setTimeScale(1);
    // The 100 seconds at time scale 0 counted for nothing: the full 64 game seconds are still
    // needed.
    run(64.1);
    EXPECT_EQ(max.loadsOf(id2), loads + 1);

    // Success sets the count back to 0, so the failure at the end waits 2 seconds again instead of
    // 64.
    max.answerLoaded(id2);
    EXPECT_EQ(ads->retryAttempt_2, 0);
    ads->maxInterLoaded_2 = false;  // shown
    ads->LoadInterstitial_Max_2();
    failAndWait(2);
}

TEST_F(Slots, ALoadWithNoAnswerIsAskedAgainAfterTheWatchdogsRealSeconds) {
    remote->loadTimer2 = "3";
    startManager();
    max.reportInitialized();
    // Slot 2 asks at about four seconds, so its three-second watchdog ends near seven: nothing at
    // 6.9, a second request at 7.2.
    run(4.1);
    const std::string id2 = ads->InterstitialAdUnitId_2;
    ASSERT_EQ(max.loadsOf(id2), 1);
    // Real seconds: a paused game does not hold the watchdog.
    rt.setTimeScale(0);
    run(2.8);
    EXPECT_EQ(max.loadsOf(id2), 1);
    run(0.3);
    EXPECT_EQ(max.loadsOf(id2), 2);
    EXPECT_TRUE(ads->InterstitalRequest_Insession_2);
    // An answer in time ends the watchdog without a new request.
    max.answerLoaded(id2);
    // The repeated request has a watchdog of its own; ten seconds outlast its three and show that
    // the answer ended it.
    run(10);
    EXPECT_EQ(max.loadsOf(id2), 2);
    EXPECT_FALSE(ads->InterstitalRequest_Insession_2);
}

TEST_F(Slots, AWatchdogDelayThatDoesNotParseLeavesTheRequestToItsAnswer) {
    remote->loadTimer2 = "abc";
    startOnNetworks();
    const std::string id2 = ads->InterstitialAdUnitId_2;
    // With no usable delay the request simply stays out. Its flag keeps the slot from asking
    // again, but a late answer is still accepted and fills the slot.
    run(100);
    EXPECT_EQ(max.loadsOf(id2), 1);
    EXPECT_TRUE(ads->InterstitalRequest_Insession_2);
    EXPECT_TRUE(rt.log().contains("loadTimer2"));
    max.answerLoaded(id2);
    EXPECT_FALSE(ads->InterstitalRequest_Insession_2);
    EXPECT_TRUE(ads->maxInterLoaded_2);
}

}  // namespace
}  // namespace rr::game::test
