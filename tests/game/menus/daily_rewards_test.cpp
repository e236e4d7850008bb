/*
 * Drives a seven-day reward calendar with stored claims and a controlled clock, then reads back
 * coins, tile states and texts. The fixture writes the last claimed day and its time to the store,
 * open() builds the calendar with its interface and tiles, and a claim click pays the open day and
 * stores a new claim. A claim under a day old holds the calendar, one between one and two days old
 * opens the following day, and an older one starts the row over. The last two tests use a bare
 * runtime, for unreadable stored rows and for a time served from a web address.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/ui/graphic.h"
#include "game/ads/ads_manager.h"
#include "engine/ui/selectable.h"
#include "game/core/local_time.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/menus/daily_rewards.h"
#include "game/menus/daily_rewards_interface.h"
#include "game/menus/reward_listeners.h"
#include "menu_fixture.h"

namespace rr::game {
namespace {

using State = DailyRewardTile::State;

/// The menu with a seven-day calendar paying 10, 20, ... 70 coins.
struct Calendar : testing::MenuFixture {
    // Null until open() has run; the reward panel test relies on this to build the calendar just
    // once.
    DailyRewards* cal = nullptr;
    DailyRewardsInterface* ui = nullptr;

    // Pins local time to UTC-5, so 10:20Z is stored as 05:20-05:00 whatever zone the machine is
    // in.
    Calendar() { fixUtcOffset(rt, std::chrono::minutes{-300}); }

    // A row the first check should find has to be written before this call, because start() brings
    // the calendar up. With returning false the first-time key stays unset, which keeps the canvas
    // shut.
    void open(bool returning = true) {
        if (returning) set(keys::kFirstTime, 0);
        extras = [this] {
            GameObject& host = object("Calendar");
            cal = &host.addComponent<DailyRewards>();
            for (int d = 1; d <= 7; ++d) cal->rewards.push_back({"Coins", 10 * d, "coin"});
            ui = &object("DailyRewardsInterface").addComponent<DailyRewardsInterface>();
            ui->dailyRewards = cal;
            ui->canvas = &object("DailyRewardCanvas");
            // The canvas and the reward panel begin hidden, so a test that finds one active knows
            // the code under test opened it.
            ui->canvas->setActive(false);
            ui->panelReward = &object("RewardPanel");
            ui->panelReward->setActive(false);
            ui->textReward = &text("RewardText");
            ui->textTimeDue = &text("TimeDue");
            ui->buttonClaim = &object("Claim").addComponent<ui::Button>();
            ui->buttonClose = &object("Close").addComponent<ui::Button>();
            for (int d = 1; d <= 7; ++d) {
                GameObject& t = object("Day", ui->canvas.get());
                auto& tile = t.addComponent<DailyRewardTile>();
                tile.day = d;
                GameObject& frame = object("Frame", &t);
                tile.landscape = &image("Landscape", &frame);
                object("ClaimMarker", &frame).setActive(false);
                tile.textTimeDue = &text("Countdown", &t);
                tile.buttonWatchVideo = &object("WatchVideo", &t);
                ui->tiles.push_back(&tile);
            }
            object("DailyRewardsManager").addComponent<DailyRewardsManager>();
        };
        start();
    }
    /// A claim of `day` made `hours` before the calendar's start.
    void claimed(int day, double hours) {
        set(keys::kLastReward, day);
        // The time is counted back from the runtime clock, so 30 hours gives a stamp 108000
        // seconds old.
        PlayerPrefs::SetString(keys::kLastRewardTime,
                               roundTripText(rt, rt.clock().now() - std::chrono::seconds(int64_t(hours * 3600))));
    }
    // Days count from 1 and tiles from 0, so day 4 is tiles[3].
    State state(int day) const { return ui->tiles[size_t(day - 1)]->state; }
    int coins() const { return prefs(MainManager::_COINS_PP); }
};

// After day 3, 10 hours leave nothing to claim (0), 30 hours open day 4 and 50 hours lead back to
// day 1. Day 7 wraps to day 1 after 30 hours, and 47.9 hours is still inside the second day, so
// day 6 leads to 7.
TEST_F(Calendar, TheRowFollowsTheTimeSinceTheLastClaim) {
    struct Case {
        int lastDay;  // 0: nothing stored
        double hoursAgo;
        int claimable;
    } cases[] = {{0, 0, 1}, {3, 30, 4}, {7, 30, 1}, {3, 50, 1}, {3, 10, 0}, {6, 47.9, 7}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lastDay) + " day, hours ago: " + std::to_string(c.hoursAgo));
        // Each case reads just the row written on the next line; a lastDay of 0 leaves the store
        // empty.
        PlayerPrefs::DeleteAll();
        if (c.lastDay > 0) claimed(c.lastDay, c.hoursAgo);
        cal->CheckRewards();
        EXPECT_EQ(cal->availableReward, c.claimable);
    }
}

TEST_F(Calendar, AFreshPlayerClaimsDayOneOnceAndTheClaimIsStoredWithoutSeconds) {
    // Set before open(), so the calendar starts from this time; the 37 seconds are there to be
    // dropped.
    rt.clock().set(*parseRoundTrip("2026-03-04T10:20:37Z"));
    open();
    EXPECT_TRUE(ui->canvas->activeSelf());
    EXPECT_EQ(state(1), State::UNCLAIMED_AVAILABLE);
    EXPECT_EQ(state(2), State::UNCLAIMED_UNAVAILABLE);
    EXPECT_EQ(ui->textTimeDue->text, "You can claim your reward!: ");
    EXPECT_TRUE(ui->tiles[0]->claimMarker()->activeSelf());

    ui->OnClaimClick();
    EXPECT_EQ(coins(), 10);
    EXPECT_EQ(prefs(keys::kLastReward), 1);
    // 10:20:37Z is 05:20:37 at UTC-5. The seconds are zeroed but the fraction stays: one frame of
    // a sixtieth of a second has passed, hence .0166666. The 33 characters run to the end of the
    // offset.
    EXPECT_EQ(PlayerPrefs::GetString(keys::kLastRewardTime).substr(0, 33), "2026-03-04T05:20:00.0166666-05:00");
    EXPECT_TRUE(ui->panelReward->activeSelf());
    EXPECT_EQ(ui->textReward->text, "You got 10 Coins!");
    EXPECT_FALSE(ui->tiles[0]->claimMarker()->activeSelf());
    EXPECT_EQ(state(1), State::CLAIMED);
    EXPECT_EQ(state(2), State::NEXT);
    EXPECT_TRUE(rt.log().contains("Coins"));  // the manager's log of the claim

    ui->OnClaimClick();
    EXPECT_TRUE(rt.log().contains("Error! The player is trying to claim the same reward twice."));
    EXPECT_EQ(coins(), 10);
}

TEST_F(Calendar, AfterTheLastDayTheRowStartsOverWithNothingClaimed) {
    // Day 7 is dropped from the row once the calendar starts over, so no tile shows as claimed and
    // day 2 is not yet NEXT.
    claimed(7, 30);
    open();
    EXPECT_EQ(state(1), State::UNCLAIMED_AVAILABLE);
    for (int d = 2; d <= 7; ++d) EXPECT_EQ(state(d), State::UNCLAIMED_UNAVAILABLE) << d;
}

TEST_F(Calendar, TheCountdownRunsToTheNextDayAndARewardedAdvanceOpensItAtOnce) {
    claimed(3, 10);
    open();
    EXPECT_FALSE(ui->readyToClaim);
    // Fourteen of the 24 hours remain, less the frame already run, and the part second is cut off:
    // 13:59:59.98 reads 13:59:59.
    EXPECT_EQ(ui->textTimeDue->text, "Come back in 13:59:59 for your next reward");
    EXPECT_EQ(state(3), State::CLAIMED);
    EXPECT_EQ(state(4), State::NEXT);
    EXPECT_EQ(ui->tiles[3]->textTimeDue->text, "13:59:59");
    EXPECT_TRUE(ui->tiles[3]->buttonWatchVideo->activeSelf());
    EXPECT_FALSE(ui->tiles[4]->buttonWatchVideo->activeSelf());
    EXPECT_FALSE(ui->buttonClaim->gameObject().activeSelf());
    EXPECT_TRUE(ui->buttonClose->gameObject().activeSelf());

    mm->Advancedailyreward();
    host.frame();
    EXPECT_TRUE(ui->readyToClaim);
    EXPECT_EQ(state(4), State::UNCLAIMED_AVAILABLE);
    ui->OnClaimClick();
    // Day 4 pays 40 coins, and the double below adds the same 40 for a total of 80.
    EXPECT_EQ(coins(), 40);

    // The double pays the day last claimed once more.
    mm->_Get2xDailyReward();
    EXPECT_EQ(coins(), 80);
}

TEST_F(Calendar, TheFirstStartDoesNotOpenTheCalendarByItself) {
    open(false);
    EXPECT_EQ(cal->availableReward, 1);
    EXPECT_FALSE(ui->canvas->activeSelf());
}

TEST_F(Calendar, AReturnFromALevelEndIntoTheGarageKeepsTheCalendarShut) {
    // The flag has to be up before open(), because the choice to show the canvas falls while the
    // calendar starts.
    rt.createObject("AdsManager").addComponent<AdsManager>().Nextadcheck = true;
    open();
    EXPECT_EQ(cal->availableReward, 1);
    EXPECT_FALSE(ui->canvas->activeSelf());
}

TEST_F(Calendar, ClosingTheRewardPanelLeavesTheCalendarUpOnlyWhenItKeepsOpen) {
    for (bool keepOpen : {true, false}) {
        SCOPED_TRACE(keepOpen);
        // Removes the claim time the previous pass stored, so its wait does not carry over.
        PlayerPrefs::DeleteKey(keys::kLastRewardTime);
        if (!cal) open();
        cal->keepOpen = keepOpen;
        ui->UpdateUI();
        ui->canvas->setActive(true);
        ui->OnClaimClick();
        ui->OnCloseRewardClick();
        EXPECT_FALSE(ui->panelReward->activeSelf());
        EXPECT_EQ(ui->canvas->activeSelf(), keepOpen);
    }
}

TEST_F(Calendar, MovingTheClockBackAndForwardAgainPaysNoDayTwice) {
    open();
    ui->OnClaimClick();  // day 1 at T
    const Instant t = rt.clock().now();

    // A day back: nothing opens, and the wait is one period at most.
    cal->now = t - std::chrono::hours{24};
    // The claim now lies 24 hours ahead, so a plain count would give a wait of 48 hours; it must
    // stay within one period.
    ui->UpdateUI();
    EXPECT_EQ(cal->availableReward, 0);
    EXPECT_LE(cal->timeToNext(), std::chrono::hours{24});
    ui->OnClaimClick();
    EXPECT_EQ(coins(), 10);

    // Forward again: the next day, once; never day 1 again.
    cal->now = t;
    ui->UpdateUI();
    // No time has passed since day 1 was claimed, yet day 2 is open: the wait was restarted at the
    // set-back time, and T is 24 hours after that.
    EXPECT_EQ(cal->availableReward, 2);
    ui->OnClaimClick();
    ui->OnClaimClick();
    EXPECT_EQ(coins(), 30);
}

TEST(DailyRewardsRow, AnUnreadableRowIsTakenAsAbsentLoggedOnceAndOverwritten) {
    // The first pair has a day in range with a text that is no time, the second a readable time
    // with a negative day, the third a day past the seven. One bad half drops the whole row.
    const std::pair<int, const char*> stored[] = {{2, "yesterday"}, {-4, "2026-01-01T00:00:00Z"}, {9, ""}};
    for (auto [day, stamp] : stored) {
        SCOPED_TRACE(stamp);
        Runtime rt;
        PlayerPrefs::SetInt(keys::kLastReward, day);
        PlayerPrefs::SetString(keys::kLastRewardTime, stamp);
        DailyRewards* c = nullptr;
        rt.batch([&] {
            c = &rt.createObject("DailyRewards").addComponent<DailyRewards>();
            for (int d = 1; d <= 7; ++d) c->rewards.push_back({"Coins", d, "coin"});
        });
        // Checked twice, so the count of one below shows that the message is not repeated.
        c->CheckRewards();
        c->CheckRewards();
        EXPECT_EQ(c->availableReward, 1);
        EXPECT_EQ(c->lastReward, 0);
        EXPECT_EQ(rt.log().count("starts again at day 1"), 1u);
        c->ClaimPrize();
        EXPECT_TRUE(parseRoundTrip(PlayerPrefs::GetString(keys::kLastRewardTime)));
        EXPECT_EQ(PlayerPrefs::GetInt(keys::kLastReward), 1);
    }
}

TEST(WorldClock, AServedTimeStartsTheCalendarAndAFailureKeepsTheDeviceClock) {
    struct Case {
        std::optional<std::string> answer;
        bool served;
    } cases[] = {{R"({"dateTime": "2026-06-01T12:00:00.0000000+02:00"})", true},
                 {R"({"dateTime": 17})", false},
                 {"<html>", false},
                 {std::nullopt, false}};
    for (const Case& c : cases) {
        Runtime rt;
        HeadlessHost host(rt);
        setWorldClock(rt, "https://time.example/now", [&](const std::string& url, std::string& error) {
            EXPECT_EQ(url, "https://time.example/now");
            // A missing answer comes with an error text; the malformed ones are returned as they
            // are and have to fail when they are read.
            if (!c.answer) error = "connection refused";
            return c.answer;
        });
        DailyRewards* cal = nullptr;
        rt.batch([&] {
            cal = &rt.createObject("DailyRewards").addComponent<DailyRewards>();
            cal->worldClockUrl = worldClockAddress(rt);
        });
        EXPECT_FALSE(cal->isInitialized);  // until the answer is in
        const Instant asked = rt.clock().now();
        // The answer comes from another thread: frames run on while it is on its way.
        for (int i = 0; i < 2000 && !cal->isInitialized; ++i) {
            host.frame();
            // Up to 2000 sleeps of a millisecond give the answer at least two seconds, and a lost
            // answer then fails the assert instead of hanging the test.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(cal->isInitialized);
        const auto waited = rt.clock().now() - asked;
        // 12:00 at +02:00 is 10:00Z. The frames spent waiting count on both paths, so a reply that
        // takes three of them leaves the calendar 0.05 seconds past the served time.
        const Instant expected = (c.served ? *parseRoundTrip("2026-06-01T10:00:00Z") : asked) + waited;
        EXPECT_LT(std::chrono::abs(cal->now - expected), std::chrono::milliseconds(1));
        EXPECT_EQ(rt.log().errors().size(), c.served ? 0u : 1u);
    }
}

}  // namespace
}  // namespace rr::game
