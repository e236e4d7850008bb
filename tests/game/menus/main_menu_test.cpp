/*
 * Exercises the main menu from start to scene load: progress texts, level grids, mode locks,
 * offers, the garage camera and the outgoing links. The tests write stored counts first, start the
 * menu so that it reads them, then call the methods its buttons would call and compare store,
 * panels and texts. Rewarded offers take two steps, a request that records a reward type and a
 * later dispatch that pays it. A level that opens is stored at once, while its scene load follows
 * over the next two frames.
 */
#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "game/ads/ads_manager.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/menus/main_manager.h"
#include "game/world/motion_props.h"
#include "game/world/showroom_camera.h"
#include "menu_fixture.h"
#include "platform/link/link_opener.h"

namespace rr::game {
namespace {

using MainMenu = testing::MenuFixture;

TEST_F(MainMenu, NewPlayerSeesTheFirstLevelMarkedAndNothingEarned) {
    start();
    mm->ShowModesPanel(true);

    for (size_t i = 0; i < mm->LevelLocks.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // An empty store counts as one open level, so the first is the level to play and the rest
        // keep their locks.
        bool current = i == 0;
        EXPECT_EQ(mm->levelNumbersText[i]->color, current ? mm->whiteColor : mm->bluecolor);
        EXPECT_EQ(mm->levelsImages[i]->sprite, current ? mm->currentLevelSprite : mm->normalLevelSprite);
        EXPECT_EQ(active(mm->currentLevelYellowCircle[i]), current);
        EXPECT_EQ(mm->LevelLocks[i]->enabled(), !current);
    }
    EXPECT_EQ(locks->ComapingnModeleveltext->text, "0/40");
    EXPECT_EQ(locks->timmeModeLevelText->text, "0/40");
    EXPECT_EQ(locks->Tournamnentleveltext->text, "0/3");
    EXPECT_EQ(locks->BallOFBALANCELEVELTEXT->text, "0/20");
    // The totals are three stars for each level: 40 levels give 120, 20 give 60 and three
    // tournaments give 9.
    EXPECT_EQ(mm->campaignModeProgressText->text, "0/120");
    EXPECT_EQ(mm->timeModeProgressText->text, "0/120");
    EXPECT_EQ(mm->difficultModeProgressText->text, "0/60");
    EXPECT_EQ(mm->tournamentModeProgressText->text, "0/9");
    EXPECT_EQ(mm->PercentageCompleteText->text, "0% COMPLETED");
    EXPECT_EQ(mm->PercentageCompleteText2->text, "0% COMPLETED");
    EXPECT_FLOAT_EQ(mm->CampaignPercentageFillImage->fillAmount(), 0);
    EXPECT_EQ(mm->coinsAmount->text, "0/-");
    EXPECT_EQ(mm->AdsUnlockText->text, "0/10");
    EXPECT_TRUE(active(locks->TimeLock));
    EXPECT_TRUE(active(locks->TournamentLock));
    EXPECT_TRUE(active(locks->StellOFBallLcok));
}

TEST_F(MainMenu, FirstStartShowsTheHintsOnceAndHidesTheCoins) {
    start();
    EXPECT_TRUE(active(mm->FirstTimePanels[0]));
    EXPECT_FALSE(active(mm->ShowCoins));
    // A missing key would return the default of 1, so a 0 here shows that the first start was
    // written down.
    EXPECT_EQ(prefs(keys::kFirstTime, 1), 0);

    mm->EnableFTUE();  // as the next visit to the menu does
    EXPECT_FALSE(active(mm->FirstTimePanels[0]));
    EXPECT_TRUE(active(mm->ShowCoins));
}

TEST_F(MainMenu, ProgressFollowsTheStoredCounts) {
    set(MainManager::_CAMPIAGN_UNLOCKED_LEVELS_PP, 11);
    set(MainManager::_TIME_UNLOCKED_LEVELS_PP, 3);
    set(MainManager::_DIFFICULT_UNLOCKED_LEVELS_PP, 21);
    set(MainManager::_TOURNAMENT_UNLOCKED_LEVELS_PP, 7);
    start();
    // Eleven open levels mean ten finished: 10 of 40 is 25 percent, and three stars for each make
    // 30 of 120. Three open time levels likewise give two finished and 6 stars.
    EXPECT_EQ(mm->PercentageCompleteText->text, "25% COMPLETED");
    EXPECT_FLOAT_EQ(mm->CampaignPercentageFillImage->fillAmount(), 0.25f);
    EXPECT_EQ(mm->campaignModeProgressText->text, "30/120");
    EXPECT_EQ(mm->timeModeProgressText->text, "6/120");
    // The star totals count what is stored; only the grids clamp to their size.
    EXPECT_EQ(mm->difficultModeProgressText->text, "60/60");
    // The store holds 21, which stands for all 20 levels finished, but the grid has no level 21,
    // so the current one stays at 20 with its circle at index 19.
    EXPECT_EQ(mm->difficult_UL, 20);
    EXPECT_TRUE(active(mm->currentDifficultLevelYellowCircle[19]));
    // Tournaments move up one star at a time, so a stored 7 less the starting 1 gives 6.
    EXPECT_EQ(mm->tournamentModeProgressText->text, "6/9");
    EXPECT_EQ(mm->tul, 6);
    for (auto& lock : mm->TournamentLocks) EXPECT_FALSE(active(lock));
    EXPECT_TRUE(active(mm->currentLevelYellowCircle[10]));
    EXPECT_FALSE(active(mm->currentLevelYellowCircle[0]));
}

// The modes open in a chain: five open campaign levels free the time mode, five open time levels
// the tournaments, and two open tournament steps the difficult mode. One fewer is not enough, and
// an offer's own key opens its mode without touching the others.
TEST(MainMenuModes, LocksOpenOnTheirThresholdsOrByTheirOffers) {
    using testing::MenuWorld;
    // This test has no fixture to inherit the helper from, so it borrows the static one from
    // MenuWorld under the same short name.
    auto active = &MenuWorld::active;
    struct Case {
        std::string_view key;
        int value;
        bool time, tournament, difficult;  // lock still shown
    } cases[] = {
        {MainManager::_CAMPIAGN_UNLOCKED_LEVELS_PP, 4, true, true, true},
        {MainManager::_CAMPIAGN_UNLOCKED_LEVELS_PP, 5, false, true, true},
        {keys::kTimeModeUnlocked, 1, false, true, true},
        {MainManager::_TIME_UNLOCKED_LEVELS_PP, 4, true, true, true},
        {MainManager::_TIME_UNLOCKED_LEVELS_PP, 5, true, false, true},
        {keys::kTournamentModeUnlocked, 1, true, false, true},
        {MainManager::_TOURNAMENT_UNLOCKED_LEVELS_PP, 1, true, true, true},
        {MainManager::_TOURNAMENT_UNLOCKED_LEVELS_PP, 2, true, true, false},
        {keys::kSteelBallModeUnlocked, 1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
        testing::MenuWorld w;  // each case on a store of its own
        PlayerPrefs::SetInt(c.key, c.value);
        w.start();
        w.mm->ShowModesPanel(true);
        EXPECT_EQ(active(w.locks->TimeLock), c.time);
        EXPECT_EQ(active(w.locks->TournamentLock), c.tournament);
        EXPECT_EQ(active(w.locks->StellOFBallLcok), c.difficult);
    }
}

TEST_F(MainMenu, ModeOffersOpenTheirModeAtOnce) {
    start();
    mm->ShowModesPanel(true);
    // Neither a frame nor a reopened panel comes between the unlocks and the checks, so each call
    // has to switch its own lock off as well as store its key.
    locks->_unlockTime();
    EXPECT_FALSE(active(locks->TimeLock));
    EXPECT_TRUE(active(locks->TournamentLock));
    locks->_unlockTournament();
    locks->_unlocksteelball();
    EXPECT_FALSE(active(locks->TournamentLock));
    EXPECT_FALSE(active(locks->StellOFBallLcok));
    EXPECT_EQ(prefs(keys::kTimeModeUnlocked), 1);
    EXPECT_EQ(prefs(keys::kTournamentModeUnlocked), 1);
    EXPECT_EQ(prefs(keys::kSteelBallModeUnlocked), 1);
}

TEST_F(MainMenu, SelectModeClampsAndShowsThatModesLevels) {
    start();
    struct Case {
        int asked, stored;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // SelectMode closes this panel, so it is opened again for each case; otherwise the check
        // that it closes would prove nothing after the first.
        mm->ModesPanel->setActive(true);
        mm->SelectMode(c.asked);
        EXPECT_EQ(prefs(MainManager::_CURRENT_MODE_PP), c.stored);
        // The default of -1 tells a missing key from a stored 0, so the flag has to be written for
        // the other modes too, clearing what mode 3 leaves behind.
        EXPECT_EQ(prefs(MainManager::_TOURNAMENT_MODE_PP, -1), c.stored == 3 ? 1 : 0);
        EXPECT_TRUE(active(mm->LevelsPanel));
        EXPECT_FALSE(active(mm->ModesPanel));
        // Listed in the order of the mode numbers, so index g belongs to mode g + 1 and exactly
        // one group may be active.
        const Ref<GameObject>* groups[] = {&mm->CampaignLevels, &mm->TimeLevels, &mm->TournamentLevels,
                                           &mm->DifficultLevels};
        for (int g = 0; g < 4; ++g) EXPECT_EQ(active(*groups[g]), g == c.stored - 1) << "group " << g + 1;
    }
}

TEST_F(MainMenu, OpeningALevelStoresItAndLoadsTheLoadingSceneNextFrame) {
    set(MainManager::_CAMPIAGN_UNLOCKED_LEVELS_PP, 3);
    start();
    // With three levels open, level 3 is the highest the menu accepts.
    mm->OpenLevel(3);
    EXPECT_EQ(prefs(MainManager::_CAMPIAGN_CURRENT_LEVEL_PP), 3);
    EXPECT_TRUE(active(mm->LoadingPanel));
    EXPECT_FALSE(active(mm->LevelsPanel));
    // The call swaps the panels straight away but must not change the scene itself.
    EXPECT_NE(rt.scenes().activeBuildIndex(), scene::kLoading);
    host.frame();  // the zero-delay call goes out on this frame's tween update
    host.frame();  // and the load is performed at the start of the next
    EXPECT_EQ(rt.scenes().activeBuildIndex(), scene::kLoading);
}

TEST_F(MainMenu, LockedLevelButtonsDoNothing) {
    set(MainManager::_TIME_UNLOCKED_LEVELS_PP, 2);
    start();
    struct Case {
        // The three open methods share one signature, so a member pointer lets a single loop try
        // them all.
        void (MainManager::*open)(int);
        // The first level past the open ones: level 2 where nothing is stored, level 3 for the
        // time mode with its two open levels.
        int level;
        std::string_view key;
    } cases[] = {
        {&MainManager::OpenLevel, 2, MainManager::_CAMPIAGN_CURRENT_LEVEL_PP},
        {&MainManager::OpenTimeLevel, 3, MainManager::_TIME_CURRENT_LEVEL_PP},
        {&MainManager::OpenDifficultLevel, 2, MainManager::_DIFFICULT_CURRENT_LEVEL_PP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        (mm->*c.open)(c.level);
        EXPECT_FALSE(PlayerPrefs::HasKey(c.key));
        EXPECT_FALSE(active(mm->LoadingPanel));
        EXPECT_TRUE(active(mm->LevelsPanel));
    }
    // An accepted level would have loaded its scene after two frames, so three are enough to show
    // that no load was queued.
    host.frames(3);
    EXPECT_NE(rt.scenes().activeBuildIndex(), scene::kLoading);
}

TEST_F(MainMenu, AnyTournamentOpens) {
    start();
    // Opentournament does not hold back a locked number as the level methods above do.
    mm->Opentournament(3);  // only the first is unlocked
    EXPECT_EQ(prefs(MainManager::_TOURNAMENT_CURRENT_LEVEL_PP), 3);
    // The number goes to the store and also to TouenmentRound, and the two have to agree.
    EXPECT_EQ(MainManager::TouenmentRound.get(), 3);
    host.frames(2);
    EXPECT_EQ(rt.scenes().activeBuildIndex(), scene::kLoading);
}

TEST_F(MainMenu, UnlockNextOfferMovesOntoTheNextLockAndGoesWhenNoneIsLeft) {
    set(MainManager::_CAMPIAGN_UNLOCKED_LEVELS_PP, 38);
    start();
    ui::RectTransform& button = *mm->UnlockNextLockedLevelButton;
    // With 38 levels open the next locked one is level 39, at index 38, and the offer button hangs
    // from that lock.
    EXPECT_EQ(button.transform().parent(), &mm->LevelLocks[38]->transform());

    mm->_UnlockNextLockedLevel();
    EXPECT_EQ(prefs(MainManager::_CAMPIAGN_UNLOCKED_LEVELS_PP), 39);
    EXPECT_EQ(button.transform().parent(), &mm->LevelLocks[39]->transform());
    // The button slides to its new lock, and 0.6 seconds of frames let it come to rest at zero
    // offset from its parent.
    host.seconds(0.6);
    EXPECT_NEAR(button.anchoredPosition.x, 0, 1e-3);
    EXPECT_NEAR(button.anchoredPosition.y, 0, 1e-3);

    mm->_UnlockNextLockedLevel();
    // The second grant opens level 40, the last one. No lock is left to hang from, so the button
    // is hidden.
    EXPECT_FALSE(button.gameObject().activeSelf());
    EXPECT_FALSE(mm->LevelLocks[39]->enabled());
    // Every level is open, so the last one can be played.
    mm->OpenLevel(40);
    EXPECT_EQ(prefs(MainManager::_CAMPIAGN_CURRENT_LEVEL_PP), 40);

    // Further grants add up in the store, but the grid stops at its last level.
    mm->_UnlockNextLockedLevel();
    EXPECT_EQ(prefs(MainManager::_CAMPIAGN_UNLOCKED_LEVELS_PP), 41);
    EXPECT_EQ(mm->campaign_UL, 40);
}

TEST_F(MainMenu, LevelHandlerHidesTheOffersOfAFullyOpenMode) {
    set(MainManager::_TIME_UNLOCKED_LEVELS_PP, 40);
    start();
    // Switched on by hand, so that the handler is what hides it, whatever start() left behind.
    mm->UnlockNextLockedTimeLevelButton->gameObject().setActive(true);
    GameObject& h = rt.createObject("LevelHandler");
    // Adding the component is enough to make it act; no frame is run before the checks.
    h.addComponent<levelhandler>();
    EXPECT_FALSE(mm->UnlockNextLockedTimeLevelButton->gameObject().activeSelf());
    // The campaign still has locked levels, so its own offer must stay.
    EXPECT_TRUE(mm->UnlockNextLockedLevelButton->gameObject().activeSelf());
}

TEST_F(MainMenu, GarageHoldsTheBikeStillInFrontOfTheCameraUntilABikeIsChosen) {
    GameObject* bike = nullptr;
    // Runs as part of start(), so the menu has its camera, pivot and bike before _On_Play() needs
    // them.
    extras = [&] {
        bike = &rt.createObject("Bike");
        bike->transform().setPosition({1190.6f, 676.6f, -190.4f});  // a few metres in front of the camera
        GameObject& pivot = rt.createObject("followPlayer");
        pivot.transform().setEulerAngles({0, 70, 0});
        mm->followPlayer = &pivot.addComponent<FollowPlayer>();
        mm->followPlayer->player = bike;
        mm->LeftRightMove = &bike->addComponent<LeftRightMove>();
        // The camera is a child of the pivot, so turning the pivot also carries the camera through
        // the world. That is why the camera check below leaves a margin.
        mm->MainCamera = &rt.createObject("MainCamera", &pivot.transform());
    };
    start(true);
    mm->_On_Play();
    // Both components are off during the swing, so neither can move the bike or the pivot while
    // the camera travels to its mark.
    EXPECT_FALSE(mm->LeftRightMove->enabled());
    EXPECT_FALSE(mm->followPlayer->enabled());
    EXPECT_FALSE(active(mm->MainPanel));
    host.seconds(0.55);
    Vec3 cam = mm->MainCamera->transform().position();
    // The pivot's last turn of the swing carries the camera a hair past its mark.
    EXPECT_NEAR(cam.x, MainManager::kGarageCameraPosition.x, 0.05);
    EXPECT_NEAR(cam.z, MainManager::kGarageCameraPosition.z, 0.05);
    // The pivot began at a yaw of 70 degrees, so the swing has turned it by 110.
    EXPECT_NEAR(mm->followPlayer->transform().eulerAngles().y, 180, 1e-2);

    garage->SelectBike(1);
    // Choosing a bike hands the pivot back to its follower; opening a level further down switches
    // the whole object off.
    EXPECT_TRUE(mm->followPlayer->enabled());
    mm->SelectMode(1);
    mm->OpenLevel(1);
    EXPECT_FALSE(mm->followPlayer->gameObject().activeSelf());
}

TEST_F(MainMenu, TenthRemoveAdsGrantTurnsAdsOff) {
    set(keys::kRemoveAdCount, 8);
    start();
    EXPECT_EQ(mm->AdsUnlockText->text, "8/10");
    // Each grant adds one to the stored count. The ninth leaves ads on, and the tenth sets the key
    // and hides the button.
    mm->_RemoveAdsFor10Reward();
    EXPECT_EQ(mm->AdsUnlockText->text, "9/10");
    EXPECT_EQ(prefs(keys::kAdsUnlocked), 0);
    EXPECT_TRUE(active(mm->removeadsbtn));

    mm->_RemoveAdsFor10Reward();
    EXPECT_EQ(mm->AdsUnlockText->text, "10/10");
    EXPECT_EQ(prefs(keys::kAdsUnlocked), 1);
    EXPECT_FALSE(active(mm->removeadsbtn));

    // The count is not capped, so a grant after the tenth reads 11/10 and ads stay off.
    mm->_RemoveAdsFor10Reward();
    EXPECT_EQ(mm->AdsUnlockText->text, "11/10");
    EXPECT_EQ(prefs(keys::kRemoveAdCount), 11);
}

TEST_F(MainMenu, CoinGrantsReachTheStoreAndBothDisplays) {
    set(MainManager::_COINS_PP, 120);
    start();
    mm->_Get500Coins();
    EXPECT_EQ(prefs(MainManager::_COINS_PP), 620);
    // 120 coins plus the 500 granted; the menu and the store panel have separate texts, and both
    // must follow.
    EXPECT_EQ(mm->coinsAmount->text, "620/-");
    EXPECT_EQ(mm->CoinsAmountStorePannel->text, "620/-");
}

TEST_F(MainMenu, RewardedOffersStoreTheirTypeAndTheDispatchReachesTheirGrant) {
    start();
    mm->ShowModesPanel(true);
    // No ads controller: the request keeps its type and grants nothing.
    mm->Get500Coins();
    // The type is recorded before the request looks for a controller, so it can be read even
    // though no ad can be shown.
    EXPECT_EQ(AdsManager::rewardType.get(), 1);
    EXPECT_EQ(prefs(MainManager::_COINS_PP), 0);

    auto& ads = rt.createObject("AdsManager").addComponent<AdsManager>();
    // Gives the new controller a frame to start before the menu turns to it.
    rt.frame(0.02);
    mm->Get500Coins();  // no network started yet
    EXPECT_EQ(prefs(MainManager::_COINS_PP), 0);

    // Each offer stores its type; the dispatch, run when an ad pays, reaches the offer's grant.
    struct Case {
        // Makes the request as the offer's button does; the loop expects it to record the type and
        // grant nothing yet.
        std::function<void()> request;
        int type;
        // Reads the stored value the grant raises. The level counts default to 1, which is what a
        // missing entry stands for, so a grant that merely stored 1 would not pass.
        std::function<int()> granted;
    };
    const Case cases[] = {
        {[&] { mm->Get500Coins(); }, 1, [] { return prefs(MainManager::_COINS_PP); }},
        {[&] { mm->UnlockNextLockedLevel(); }, 9, [] { return prefs(MainManager::_CAMPIAGN_UNLOCKED_LEVELS_PP, 1); }},
        {[&] { mm->UnlockNextTimeLockedLevel(); }, 12, [] { return prefs(MainManager::_TIME_UNLOCKED_LEVELS_PP, 1); }},
        {[&] { locks->unlockTime(); }, 24, [] { return prefs(keys::kTimeModeUnlocked); }},
        {[&] { locks->unlockTournament(); }, 25, [] { return prefs(keys::kTournamentModeUnlocked); }},
        {[&] { locks->unlocksteelball(); }, 23, [] { return prefs(keys::kSteelBallModeUnlocked); }},
        {[&] { mm->RemoveAdsFor10Reward(); }, 31, [] { return prefs(keys::kRemoveAdCount); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        int before = c.granted();
        c.request();
        EXPECT_EQ(AdsManager::rewardType.get(), c.type);
        EXPECT_EQ(c.granted(), before);
        // Plays the part of an ad that has paid: the dispatch looks at the recorded type and runs
        // the matching grant.
        ads.userEarnedReward();
        EXPECT_GT(c.granted(), before);
    }
    // A type whose screen is not open, or that nobody pays, grants nothing.
    int coins = prefs(MainManager::_COINS_PP);
    for (int type : {2, 13, 0, 99}) {
        // Written directly, because no offer on the open screens asks for these types.
        AdsManager::rewardType = type;
        ads.userEarnedReward();
    }
    EXPECT_EQ(prefs(MainManager::_COINS_PP), coins);
}

TEST_F(MainMenu, ComingBackFromALevelEndThatLeadsHomeOpensTheGarage) {
    auto& ads = rt.createObject("AdsManager").addComponent<AdsManager>();
    // Raised before start(), where the menu reads it and lowers it again, so it sends the player
    // to the garage just once.
    ads.Nextadcheck = true;
    start(true);
    EXPECT_FALSE(ads.Nextadcheck);
    EXPECT_FALSE(active(mm->MainPanel));
    EXPECT_TRUE(active(mm->GaragePanel));
}

TEST_F(MainMenu, LinksGoOnlyToTheGamesOwnPages) {
    start();
    mm->_RateUs();
    mm->MoreGames();
    mm->PrivacyPolicy();
    // The cast holds because the test platform is set up with the recording opener, which keeps
    // each address in the order it was opened.
    auto& opened = static_cast<platform::RecordingLinkOpener&>(GamePlatform::current().links()).opened;
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.ramprider.game");
    // Built from the same constants the menu uses, so a changed store base or developer name does
    // not break the test.
    EXPECT_EQ(opened[1], std::string(links::kStoreBase) +
                             "/store/apps/developer?id=" + std::string(links::kDeveloperName));
    EXPECT_EQ(opened[2], links::kPrivacyPolicy);
}

TEST(DesktopLinkOpener, RefusesAnythingButAWebLink) {
    // The real desktop opener is used here instead of the recording one. It reports through a
    // false return that a command option, a file path or a script address was not opened.
    platform::DesktopLinkOpener opener;
    for (std::string_view url : {"--help", "file:///etc/passwd", "javascript:alert(1)", ""})
        EXPECT_FALSE(opener.open(url)) << url;
}

}  // namespace
}  // namespace rr::game
