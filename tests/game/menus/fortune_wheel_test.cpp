/*
 * Spins a wheel of weighted sectors under a headless host and checks where it lands, what it pays
 * and when the next free turn comes. The fixture builds the manager with its sectors, buttons and
 * texts; a turn draws a sector by weight, fixes a final angle, and the frames that follow ease the
 * circle onto it. Coins go through the player's store, and so does the time of the last free turn,
 * kept as local ticks. The later tests feed that store odd values or move the clock back, and
 * expect a wait of one period at most.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/core/local_time.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/menus/fortune_wheel_manager.h"

namespace rr::game {
namespace {

struct Wheel : ::testing::Test {
    Runtime rt;
    HeadlessHost host{rt};
    FortuneWheelManager* wheel = nullptr;

    // Local time is one hour ahead of UTC, which the expected tick counts below depend on.
    Wheel() { fixUtcOffset(rt, std::chrono::minutes{60}); }

    ui::Text& text(GameObject& parent, const std::string& name) {
        return rt.createObject(name, &parent.transform()).addComponent<ui::Text>();
    }
    ui::Button& buttonOf(GameObject& parent, const std::string& name) {
        GameObject& go = rt.createObject(name, &parent.transform());
        go.addComponent<ui::Image>();
        return go.addComponent<ui::Button>();
    }

    /// A wheel of sectors paying `coins` with `weights`, created and run for one frame.
    void start(std::vector<int> coins, std::vector<int> weights, int hours = 0, int seconds = 10) {
        rt.batch([&] {
            GameObject& root = rt.createObject("SpinPanel");
            wheel = &rt.createObject("FortuneWheelManager", &root.transform()).addComponent<FortuneWheelManager>();
            wheel->SpinPanel = &root;
            wheel->Circle = &rt.createObject("Circle", &root.transform());
            for (size_t k = 0; k < coins.size(); ++k) {
                FortuneWheelSector s;
                s.RewardValue = coins[k];
                s.Probability = weights[k];
                s.ValueTextObject = &text(*wheel->Circle, "Value").gameObject();
                // The payout is bound to the sector itself, so landing on it calls RewardCoins
                // with that sector's own value.
                s.RewardCallback.push_back(ui::Binding::to(*wheel, "RewardCoins", Value(coins[k])));
                wheel->Sectors.push_back(s);
            }
            wheel->TimerMaxHours = hours;
            wheel->TimerMaxSeconds = seconds;
            wheel->FreeTurnButton = &buttonOf(root, "FreeTurnButton");
            wheel->PaidTurnButton = &buttonOf(root, "PaidTurnButton");
            for (auto* g : {&wheel->adBtn, &wheel->backBnt, &wheel->NextTurnTimerWrapper, &wheel->adPanel,
                            &wheel->claimPanel})
                *g = &rt.createObject("Part", &root.transform());
            wheel->adPanel->setActive(false);
            wheel->claimPanel->setActive(false);
            for (auto* t : {&wheel->DeltaCoinsText, &wheel->CurrentCoinsText, &wheel->NextFreeTurnTimerText,
                            &wheel->amountText})
                *t = &text(root, "Text");
        });
        host.frame();
    }
    float angle() const { return wheel->Circle->transform().localEulerAngles().z; }
    /// How far apart two angles are on the circle, -180 to 180.
    static float apart(float a, float b) { return std::remainder(a - b, 360.f); }
    /// Runs a spin to its end.
    void land() { host.seconds(FortuneWheelManager::kSpinSeconds + 0.1); }
};

TEST_F(Wheel, EachSectorLandsAtItsShareOfTheCircleAfterFiveTurns) {
    start(std::vector<int>(8, 100), std::vector<int>(8, 0));
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // Only sector k has weight, so it is the one drawn.
        for (int j = 0; j < 8; ++j) wheel->Sectors[size_t(j)].Probability = j == k ? 1 : 0;
        wheel->TurnWheel(false);
        EXPECT_EQ(wheel->_finalSector, k);
        // Eight sectors take 45 degrees each and a sector lands at its far edge: 45 for index 0,
        // 360 for index 7.
        EXPECT_EQ(wheel->landingAngle(k), 45 * (k + 1));
        // Five turns are 1800 degrees, so index 0 ends at 1845 and index 7 at 2160.
        EXPECT_FLOAT_EQ(wheel->_finalAngle, float(1845 + 45 * k));
        // No frame runs in this loop, so the spin is ended by hand and the start angle does not
        // move between sectors.
        wheel->_isStarted = false;
    }
    EXPECT_EQ(wheel->Sectors[0].ValueTextObject->getComponent<ui::Text>()->text, "100");
}

TEST_F(Wheel, TheDrawNeverReachesASectorOnlyTheTopOfTheRangeWouldPick) {
    // The weights add up to 201, and the last sector would need a draw at the very top of that
    // range. If that draw could happen, 3000 turns would hit it about 15 times.
    start({10, 20, 30}, {100, 100, 1});
    std::multiset<int> drawn;
    for (int i = 0; i < 3000; ++i) {
        wheel->TurnWheel(false);
        drawn.insert(wheel->_finalSector);
    }
    EXPECT_EQ(drawn.count(2), 0u);
    // The first two sectors share the draws evenly, about 1500 each with a spread near 27, so 1300
    // leaves ample room for chance.
    EXPECT_GT(drawn.count(0), 1300u);
    EXPECT_GT(drawn.count(1), 1300u);

    for (auto& s : wheel->Sectors) s.Probability = 0;
    for (int i = 0; i < 20; ++i) {
        wheel->TurnWheel(false);
        // With no weight anywhere the draw falls back to the first sector.
        EXPECT_EQ(wheel->_finalSector, 0);
    }
}

TEST_F(Wheel, TheSpinEasesOntoTheSectorAndTheNextStartsWhereItStopped) {
    start(std::vector<int>(8, 100), {1, 0, 0, 0, 0, 0, 0, 0});  // sector 1 lands at 45
    PlayerPrefs::SetInt(PrefKeys::_COINS_PP, 5000);
    wheel->TurnWheelButtonClick();  // the first opening's free turn
    EXPECT_FLOAT_EQ(wheel->_finalAngle, 1845);
    host.seconds(2);  // half way in time is half way in angle: the ease is symmetric
    EXPECT_NEAR(wheel->_currentLerpRotationTime, 2, 0.02);
    // Half of 1845 is 922.5, which is 202.5 on the circle. Even at its mean speed the wheel covers
    // over 7 degrees in a frame, hence the wide margin.
    EXPECT_NEAR(apart(angle(), 1845.f / 2), 0, 8);
    EXPECT_FALSE(wheel->PaidTurnButton->interactable);
    land();
    EXPECT_FALSE(wheel->_isStarted);
    // The whole turns are taken off at the end: 1845 less 1800 leaves 45, where the next spin
    // begins.
    EXPECT_FLOAT_EQ(wheel->_startAngle, 45);
    EXPECT_NEAR(apart(angle(), 45), 0, 0.5f);

    for (int j = 0; j < 8; ++j) wheel->Sectors[size_t(j)].Probability = j == 7 ? 1 : 0;  // 360
    wheel->TurnWheelButtonClick();  // paid this time
    // The final angle is counted from zero and not from the start angle, so this spin covers 2160
    // less 45, or 2115 degrees.
    EXPECT_FLOAT_EQ(wheel->_finalAngle, 2160);
    host.frame();
    EXPECT_NEAR(apart(angle(), 45), 0, 1);
    land();
    EXPECT_FLOAT_EQ(wheel->_startAngle, 0);  // 2160 is six whole turns
    EXPECT_NEAR(apart(angle(), 0), 0, 0.5f);
}

TEST_F(Wheel, TheFreeTurnComesFirstThenEveryPeriod) {
    start({100}, {1}, 24, 0);
    EXPECT_TRUE(wheel->_isFreeTurnAvailable);
    // The default of 1 would come back for a missing key, so reading 0 shows that the first
    // opening was stored.
    EXPECT_EQ(PlayerPrefs::GetInt(keys::kDailyOn, 1), 0);
    EXPECT_TRUE(wheel->FreeTurnButton->gameObject().activeSelf());
    EXPECT_FALSE(wheel->PaidTurnButton->gameObject().activeSelf());

    wheel->TurnWheelButtonClick();
    // The turn is stored as local ticks since 0001: 2026-01-01T00:00Z is 01:00 at UTC+1.
    EXPECT_EQ(PlayerPrefs::GetString(keys::kLastFreeTurnTimeTicks), "639028260000166666");  // a frame on
    host.frame();
    EXPECT_FALSE(wheel->_isFreeTurnAvailable);
    EXPECT_EQ(wheel->NextFreeTurnTimerText->text, "23:59:59");
    // Two frames and this jump leave about 1.17 seconds, shown as one whole second.
    rt.clock().advance(24 * 3600 - 1.2);
    host.frame();
    EXPECT_EQ(wheel->NextFreeTurnTimerText->text, "00:00:01");
    rt.clock().advance(1);
    host.frame();
    // About 0.15 seconds still remain, but the wait is counted in whole seconds, so it reads as
    // zero and the turn opens.
    EXPECT_EQ(wheel->NextFreeTurnTimerText->text, "Ready!");
    EXPECT_TRUE(wheel->_isFreeTurnAvailable);
}

TEST_F(Wheel, AWinPaysAtOnceAndItsDoubleOnceMore) {
    start({250, 40}, {1, 0});
    wheel->TurnWheelButtonClick();
    land();
    EXPECT_EQ(wheel->amountText->text, "You Got 250 Coins Watch ad to Double your Reward!");
    EXPECT_TRUE(wheel->adPanel->activeSelf());
    EXPECT_EQ(wheel->DeltaCoinsText->text, "+250");
    // The store is paid when the wheel lands, while the coin text is given 0.6 seconds more to
    // reach the same amount.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::_COINS_PP), 250);
    host.seconds(0.6);
    EXPECT_EQ(wheel->CurrentCoinsText->text, "250");
    wheel->Doubled();
    EXPECT_TRUE(wheel->claimPanel->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::_COINS_PP), 500);
}

TEST_F(Wheel, PaidTurnsCostFiveHundredAndAnAdTurnNothing) {
    // Marks the first opening as past, so the wheel starts without its free turn.
    PlayerPrefs::SetInt(keys::kDailyOn, 0);
    PlayerPrefs::SetInt(PrefKeys::_COINS_PP, 499);
    start({10}, {1});
    EXPECT_FALSE(wheel->_isFreeTurnAvailable);
    wheel->TurnWheelButtonClick();
    EXPECT_FALSE(wheel->_isStarted);  // too few coins: nothing happens
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::_COINS_PP), 499);

    wheel->SpinWheel();
    EXPECT_TRUE(wheel->_isStarted);
    EXPECT_EQ(wheel->DeltaCoinsText->text, "-0");
    EXPECT_FALSE(wheel->backBnt->activeSelf());
    land();
    // The ad turn took nothing, so the win of 10 goes on top of the untouched 499.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::_COINS_PP), 509);

    // The last spin took about four seconds of the ten-second period, so no free turn is due and
    // this click costs 500 as the spin starts.
    wheel->TurnWheelButtonClick();
    EXPECT_EQ(wheel->DeltaCoinsText->text, "-500");
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::_COINS_PP), 9);
    EXPECT_FALSE(wheel->adBtn->activeSelf());
}

TEST_F(Wheel, AStoredTurnThatIsNoPastTimeCountsFromNowAndIsRewritten) {
    // Two texts that are no plain number, a negative one, a count far in the future, and one a
    // single tick past the clock's present.
    const char* stored[] = {"soon", "-5", "12e3", "999999999999999999", "639028260000000001"};
    for (const char* text : stored) {
        SCOPED_TRACE(text);
        // A runtime of its own starts the clock at the same instant for each text, so one expected
        // tick count fits them all.
        Runtime fresh;
        fixUtcOffset(fresh, std::chrono::minutes{60});
        HeadlessHost h(fresh);
        PlayerPrefs::SetInt(keys::kDailyOn, 0);
        PlayerPrefs::SetString(keys::kLastFreeTurnTimeTicks, text);
        FortuneWheelManager* w = nullptr;
        fresh.batch([&] {
            w = &fresh.createObject("FortuneWheelManager").addComponent<FortuneWheelManager>();
            w->TimerMaxSeconds = 10;
        });
        h.frame();
        EXPECT_EQ(PlayerPrefs::GetString(keys::kLastFreeTurnTimeTicks), "639028260000000000");
        // The full ten seconds run from now, and after one frame 9.98 is cut to 9.
        EXPECT_EQ(w->_timerRemainingSeconds, 9);
        EXPECT_TRUE(fresh.log().contains("is no time of a past turn"));
    }
}

TEST_F(Wheel, MovingTheClockBackNeverHoldsTheWheelPastOnePeriod) {
    PlayerPrefs::SetInt(keys::kDailyOn, 0);
    start({10}, {1}, 1, 0);
    rt.clock().advance(-3 * 3600);
    host.frame();
    // The last turn now lies three hours ahead, which a plain count would make a four-hour wait.
    // The wait starts again at a full hour instead, and the next frame shows it running down.
    EXPECT_EQ(wheel->NextFreeTurnTimerText->text, "01:00:00");
    host.frame();
    EXPECT_EQ(wheel->NextFreeTurnTimerText->text, "00:59:59");
}

}  // namespace
}  // namespace rr::game
