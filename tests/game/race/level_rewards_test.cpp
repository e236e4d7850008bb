/*
 * Runs the level manager's award, unlock, exit and gift calls in a headless race scene and checks
 * what they leave behind: numbers in the preference store, labels and panels, and the scenes
 * loaded. A test builds a RaceScene, stores the preferences it needs, runs the first frame with
 * begin(), then calls the level manager directly. Preferences for mode and level go in before
 * begin(), because that frame sets up the stored level. The table-driven tests build a fresh scene
 * per row, so coins and unlocks do not carry over between rows.
 */
#include <gtest/gtest.h>

#include "game/core/modes.h"
#include "game/core/pref_keys.h"
#include "race_fixture.h"

namespace rr::game::test {
namespace {

// One ride's stunts and what the award should make of them. The flips label puts the two counts
// side by side without a separator: 2 front and 1 back read "21", 0 and 12 read "012".
struct AwardCase {
    const char* name;
    int front, back;
    float air, wheelie;
    int coins;
    const char* flips;
    const char* airText;
};

// With no stunts the award is 500. Twelve backflips raise it to 620, ten coins each; at that rate
// the three flips of the second row give 30, and the other 26 of its 556 come from air time and
// wheelie time together.
TEST(LevelRewards, ClearAwardPaysStuntBonusesAndLabelsThem) {
    const AwardCase cases[] = {
        {"no stunts", 0, 0, 0, 0, 500, "Flips: 00", "Air time: 0.00 seconds"},
        {"the example", 2, 1, 23.5f, 4.3f, 556, "Flips: 21", "Air time: 23.50 seconds"},
        {"air below ten seconds pays nothing", 0, 12, 9.99f, 0.99f, 620, "Flips: 012", "Air time: 9.99 seconds"},
    };
    for (const AwardCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaceScene s;
        // A purse that is not empty shows that the award is added to the stored coins and does not
        // replace them.
        s.setPrefs({{"Coins", 100}});
        s.begin();
        s.bike->frontflipCount = c.front;
        s.bike->backflipCount = c.back;
        s.bike->TotalairTime = c.air;
        s.lm->wheelieTime = c.wheelie;
        s.lm->_GiveLevelClearAward();
        EXPECT_EQ(s.lm->LC_coins, c.coins);
        EXPECT_EQ(s.prefs("Coins"), 100 + c.coins);
        EXPECT_EQ(s.text("FlipsAmount"), c.flips);
        EXPECT_EQ(s.text("AirTimeAmount"), c.airText);
        EXPECT_EQ(s.text("RewardAmount"), "Total Reward: " + std::to_string(c.coins) + " Coins");
    }
    // The table leaves the wheelie label out, so a scene of its own checks its two decimals.
    RaceScene s;
    s.begin();
    s.lm->wheelieTime = 4.3f;
    s.lm->_GiveLevelClearAward();
    EXPECT_EQ(s.text("WheelieAmount"), "Wheelie time: 4.30 seconds");
}

// The stored unlock value, under the key of the mode being played, before and after a clear. It
// moves only when the cleared level equals it: level 5 with 5 unlocked gives 6, level 3 with 5
// unlocked stays at 5. Clearing level 40 of 40 still stores 41, so the value can be one past the
// last course.
struct UnlockCase {
    const char* name;
    int mode, level, unlocked;
    std::string_view key;
    int expected;
};

TEST(LevelRewards, ClearingTheFrontierLevelUnlocksTheNextOnly) {
    const UnlockCase cases[] = {
        {"frontier", mode::kClassic, 5, 5, "UnlockedLevels", 6},
        {"replaying an older level", mode::kClassic, 3, 5, "UnlockedLevels", 5},
        {"the last level", mode::kClassic, 40, 40, "UnlockedLevels", 41},
        {"time mode", mode::kTime, 2, 2, "TimeUnlockedLevels", 3},
        {"difficult last level", mode::kDifficult, 20, 20, "DifficultUnlockedLevels", 21},
        {"tournaments unlock elsewhere", mode::kTournament, 0, 1, "UnlockedTournament", 1},
    };
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaceScene s;
        // The level goes under the current mode's own key, which currentLevelKey looks up.
        s.setPrefs({{"CurrentMode", c.mode}, {mode::currentLevelKey(c.mode), c.level}, {c.key, c.unlocked}});
        s.begin();
        s.lm->canFail = false;
        s.lm->LevelClear();
        EXPECT_EQ(s.prefs(c.key), c.expected);
        // No coins were stored beforehand, so 500 is the whole payment, also for the replayed
        // level.
        EXPECT_EQ(s.prefs("Coins"), 500) << "every clear pays the full award";
    }
}

// No unlock key is stored here. The missing value counts as 1, which equals the current level, so
// the clear stores 2.
TEST(LevelRewards, UnlockedValueDefaultsToOneWhenNothingIsStored) {
    RaceScene s;
    s.setPrefs({{"CurrentMode", mode::kClassic}, {"CurrentLevel", 1}});
    s.begin();
    s.lm->_UnlockNextLevel();
    EXPECT_EQ(s.prefs("UnlockedLevels"), 2);
}

// A way out of the level as a pointer to the member function, with the state it should leave.
// storedLevel starts at 4: restart and home keep it, the two next exits move it to 5.
struct LeaveCase {
    const char* name;
    void (LevelManager::*leave)();
    int coins;
    int scene;
    int storedLevel;
    double timeScale;  // the tap-to-continue restart and home leave the riding speed as it is
};

TEST(LevelRewards, EveryWayOutPaysItsCoinsAndLoadsItsScene) {
    const LeaveCase cases[] = {
        {"restart", &LevelManager::Restart, 400, scene::kGameplay, 4, 1.0},
        {"home", &LevelManager::Home, 400, scene::kMenu, 4, 1.0},
        {"tap to restart", &LevelManager::TapToContinue_Restart, 400, scene::kGameplay, 4, 1.2},
        {"tap to home", &LevelManager::TapToContinue_Home, 400, scene::kMenu, 4, 1.2},
        {"next", &LevelManager::Next, 0, scene::kGameplay, 5, 1.0},
        {"tap to next", &LevelManager::TapToContinue_Next, 400, scene::kGameplay, 5, 1.0},
    };
    // The coins, the stored level, the panels and the time scale are checked straight after the
    // call, before a frame runs. Only the scene load is delayed.
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaceScene s;
        s.setPrefs({{"CurrentMode", mode::kClassic}, {"CurrentLevel", 4}});
        s.begin();
        (s.lm->*c.leave)();
        EXPECT_EQ(s.prefs("Coins"), c.coins);
        EXPECT_EQ(s.prefs("CurrentLevel"), c.storedLevel);
        EXPECT_TRUE(s.active("loadingPanel"));
        EXPECT_FALSE(s.active("ClearPanel"));
        EXPECT_DOUBLE_EQ(s.rt.time().timeScale, c.timeScale);
        s.seconds(2.9);
        EXPECT_TRUE(s.loadedScenes.empty()) << "waits before leaving";
        // Brings the total to 10.1 seconds, enough for the slowest exit. The size check also
        // catches an exit that loads twice, and it is an ASSERT because the next line reads
        // element 0.
        s.seconds(7.2);
        ASSERT_EQ(s.loadedScenes.size(), 1u);
        EXPECT_EQ(s.loadedScenes[0], c.scene);
    }
}

// One scene is used throughout and no time passes between rounds, so the payments add up: 400,
// 800, 1200.
TEST(LevelRewards, RestartFromPausePaysEveryTime) {
    RaceScene s;
    s.begin();
    s.lm->StartGame();
    for (int i = 1; i <= 3; ++i) {
        s.lm->Pause();
        s.lm->Restart();
        EXPECT_EQ(s.prefs("Coins"), 400 * i);
        EXPECT_FALSE(s.active("PausePanel"));
        EXPECT_DOUBLE_EQ(s.rt.time().timeScale, 1.0) << "leaving runs at normal speed, so the waits pass";
    }
}

TEST(LevelRewards, SkipUnlocksAndMovesOnWithoutPayingAfterSevenRealSeconds) {
    RaceScene s;
    s.setPrefs({{"CurrentMode", mode::kTime}, {"TimeCurrentLevel", 6}, {"TimeUnlockedLevels", 6}});
    s.begin();
    s.lm->Pause();  // real time runs on even at time scale 0
    s.lm->_SkipLevel();
    EXPECT_EQ(s.prefs("TimeUnlockedLevels"), 7);
    EXPECT_EQ(s.prefs("TimeCurrentLevel"), 7);
    EXPECT_EQ(s.prefs("Coins"), 0);
    EXPECT_TRUE(s.active("loadingPanel"));
    // 6.9 and then 0.2 seconds bracket the seven-second wait.
    s.seconds(6.9);
    EXPECT_TRUE(s.loadedScenes.empty());
    s.seconds(0.2);
    EXPECT_EQ(s.loadedScenes, std::vector<int>{scene::kGameplay});
}

// Next raises both the unlocked and the current level from 3 to 4; previous takes the current
// level back to 3.
TEST(LevelRewards, QuickButtonsStoreTheNewLevelAndLoadAtOnce) {
    RaceScene s;
    s.setPrefs({{"CurrentMode", mode::kDifficult}, {"DifficultCurrentLevel", 3}, {"DifficultUnlockedLevels", 3}});
    s.begin();
    s.lm->QuickNext();
    EXPECT_EQ(s.prefs("DifficultUnlockedLevels"), 4);
    EXPECT_EQ(s.prefs("DifficultCurrentLevel"), 4);
    s.lm->QuickPrevious();
    EXPECT_EQ(s.prefs("DifficultCurrentLevel"), 3);
    s.host.frame();
    // Both buttons were pressed before this frame, yet a single load is expected. The braces make
    // a vector of one element holding the scene number, not a vector of that size.
    EXPECT_EQ(s.loadedScenes, std::vector<int>{scene::kGameplay});
}

// Covers the two extra grants in turn. The first pays LC_coins once more, 556 + 556 = 1112 on the
// label. The second pays RewardValue times 200, here 600.
TEST(LevelRewards, DoubledAwardPaysTheAwardAgain) {
    RaceScene s;
    s.setPrefs({{"Coins", 0}});
    s.begin();
    s.lm->LC_coins = 556;
    s.lm->_GiveDoubleAward();
    EXPECT_EQ(s.prefs("Coins"), 556);
    EXPECT_EQ(s.text("doubleRewardPanelText"), "556+556");
    EXPECT_EQ(s.text("RewardAmount"), "REWARD = 1112");
    EXPECT_TRUE(s.active("DoubleRewardReceivedPanel"));
    GameObject& button = s.obj("GetDoubleRewardButton");
    EXPECT_FALSE(button.getComponent<ui::Button>()->interactable);
    EXPECT_EQ(button.getComponent<ui::Image>()->material, "");
    EXPECT_EQ(s.text("Label"), "");
    EXPECT_EQ(s.obj("Label").getComponent<ui::Text>()->color, (Color{1, 1, 1, 0.5f}));

    s.lm->RewardValue = 3;
    s.lm->_Get2xPanelReward();
    EXPECT_EQ(s.prefs("Coins"), 556 + 600);
    EXPECT_EQ(s.text("doubleRewardPanelText"), "+600");
    EXPECT_EQ(s.text("doubleRewardPanelText2"), "+600");
    // The label starts again from LC_coins, so it reads 556 + 600 = 1156 and leaves the earlier
    // doubling out.
    EXPECT_EQ(s.text("RewardAmount"), "REWARD = 1156");
}

// These are the requests without the leading underscore; the grants themselves are the underscored
// methods that the other tests call directly.
TEST(LevelRewards, RewardedRequestsGrantNothingWithoutAnAd) {
    RaceScene s;
    s.begin();
    for (auto request : {&LevelManager::GiveDoubleAward, &LevelManager::SkipLevel, &LevelManager::GiveCarReward})
        (s.lm->*request)();
    // Eight seconds outlast the seven that a granted skip waits, so a load that was wrongly
    // started would show up here.
    s.seconds(8);
    EXPECT_EQ(s.prefs("Coins"), 0);
    EXPECT_TRUE(s.loadedScenes.empty());
    // prefs() would give 0 for a missing key as well as for a stored 0, so the store is asked
    // whether the key exists at all.
    EXPECT_FALSE(s.store.hasKey("BikeLock2"));
}

// Bikes 2 to 6 can be given. The lowest number not owned wins, so with 2, 4 and 5 owned the grant
// is 3, not 6.
struct BikeCase {
    const char* name;
    std::vector<int> owned;
    int granted;  // 0: nothing left to give
};

TEST(LevelRewards, FreeBikeGrantGivesTheFirstBikeNotOwned) {
    const BikeCase cases[] = {
        {"none owned", {}, 2},
        {"2 and 3 owned", {2, 3}, 4},
        {"a gap", {2, 4, 5}, 3},
        {"all owned", {2, 3, 4, 5, 6}, 0},
    };
    for (const BikeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaceScene s;
        s.setPrefs({{"CurrentBike", 1}});
        for (int n : c.owned) s.store.setInt(bikeLockKey(n), 1);
        s.begin();
        // With every bike owned the panel is still opened, on bike 6, to show that the grant then
        // leaves CurrentBike at 1.
        s.lm->GiveCar(c.granted ? c.granted : 6);
        EXPECT_TRUE(s.active("CarRewardPanel"));
        EXPECT_FALSE(s.active("Main_Camera"));
        s.lm->_GiveCarReward();
        EXPECT_EQ(s.prefs("CurrentBike"), c.granted ? c.granted : 1);
        if (c.granted) {
            EXPECT_EQ(s.prefs(bikeLockKey(c.granted)), 1);
        }
        for (const char* panel : {"CarRewardPanel", "CarRewardParent", "CarRewardPanelCamera", "CarRewardPanelCanvas",
                                  "CarReward1", "CarReward6"})
            EXPECT_FALSE(s.active(panel)) << panel;
        EXPECT_FALSE(s.active("Main_Camera")) << "the gift panel leaves the chase camera off";
    }
}

// The stored coins rise at the call itself, while the GameplayCoins counter waits for the burst.
// The second pickup comes in during the first one's burst, so two count-ups overlap.
TEST(LevelRewards, PickupPaysAtOnceAndCountsUpAfterTheBurst) {
    RaceScene s;
    s.begin();
    s.lm->GiveGameplayCoinsText(15);
    EXPECT_EQ(s.prefs("Coins"), 15);
    s.seconds(1.0);  // 1.2 s scaled: still in the burst
    EXPECT_EQ(s.lm->GameplayCoins, 0);
    s.lm->GiveGameplayCoinsText(12);
    s.seconds(2.5);
    EXPECT_EQ(s.prefs("Coins"), 27);
    EXPECT_EQ(s.lm->GameplayCoins, 27) << "overlapping count-ups each add their amount";
    const int shown = std::stoi(s.text("GameplayCoinsText"));
    // A range rather than one number: more than the second pickup's 12 alone, and no more than 15
    // + 12 = 27.
    EXPECT_GT(shown, 12);
    EXPECT_LE(shown, 27) << "the label keeps the last value counted";
}

}  // namespace
}  // namespace rr::game::test
