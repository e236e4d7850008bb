/*
 * Runs the main menu: switches its panels, shows coins and progress, pays out rewarded offers and
 * starts the chosen level. Button handlers and the keys read in lateUpdate lead to the same panel
 * methods. Saved progress lives in PlayerPrefs; UnlockLevels copies it into the *_UL members,
 * which the level buttons are checked against, so it has to run before a level is opened. Choosing
 * a level stores it and loads the loading scene. The small components at the end reset a scroll
 * view, refresh the garage, open mode locks and hide the unlock buttons.
 */
#include "game/menus/main_manager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "engine/core/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_tween.h"
#include "game/ads/ads_manager.h"
#include "game/core/bike_controls.h"
#include "game/core/funnel.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/core/show.h"
#include "game/core/sound_manager.h"
#include "game/menus/daily_rewards.h"
#include "game/menus/daily_rewards_interface.h"
#include "game/menus/fortune_wheel_manager.h"
#include "game/menus/garage_manager.h"
#include "game/menus/store_rewarded_controller.h"
#include "game/race/animation_manager.h"
#include "game/world/motion_props.h"
#include "game/world/showroom_camera.h"

namespace rr::game {

// The registered strings repeat the C++ spelling, QuitQame and TouenmentRound included, so a
// rename on one side leaves the two out of step. TouenmentRound goes through a getter because it
// is shared by the class and not held in an instance.
RR_DESCRIBE(MainManager, Component) {
    d.ref("MainPanel", &MainManager::MainPanel)
        .ref("MainPanelBottom", &MainManager::MainPanelBottom)
        .ref("LevelsPanel", &MainManager::LevelsPanel)
        .ref("SettingsPanel", &MainManager::SettingsPanel)
        .ref("StorePanel", &MainManager::StorePanel)
        .ref("ModesPanel", &MainManager::ModesPanel)
        .ref("ExitPanel", &MainManager::ExitPanel)
        .ref("GaragePanel", &MainManager::GaragePanel)
        .ref("SparkParticles", &MainManager::SparkParticles)
        .ref("NotEnoughCoinsPanel", &MainManager::NotEnoughCoinsPanel)
        .ref("CustomRateUsPanel", &MainManager::CustomRateUsPanel)
        .ref("ShowCoins", &MainManager::ShowCoins)
        .ref("removeadsbtn", &MainManager::removeadsbtn)
        .ref("DailyRewardLandscape", &MainManager::DailyRewardLandscape)
        .ref("DoubleReceivedPanel", &MainManager::DoubleReceivedPanel)
        .ref("DailyRewardCanvas", &MainManager::DailyRewardCanvas)
        .ref("FirstTimePanels", &MainManager::FirstTimePanels)
        .ref("AdsUnlockText", &MainManager::AdsUnlockText)
        .ref("playerLevel", &MainManager::playerLevel)
        .ref("coinsAmount", &MainManager::coinsAmount)
        .ref("CoinsAmountStorePannel", &MainManager::CoinsAmountStorePannel)
        .ref("levelsScrollRect", &MainManager::levelsScrollRect)
        .ref("levelsScrollBar", &MainManager::levelsScrollBar)
        .ref("modesScrollBar", &MainManager::modesScrollBar)
        .ref("PercentageCompleteText", &MainManager::PercentageCompleteText)
        .ref("PercentageCompleteText2", &MainManager::PercentageCompleteText2)
        .ref("MainCamera", &MainManager::MainCamera)
        .ref("LeftRightMove", &MainManager::LeftRightMove)
        .ref("followPlayer", &MainManager::followPlayer)
        .ref("AnimationManagerInstance", &MainManager::AnimationManagerInstance)
        .ref("dailyrewardInterface", &MainManager::dailyrewardInterface)
        .ref("levelNumbersText", &MainManager::levelNumbersText)
        .ref("timeNumbersText", &MainManager::timeNumbersText)
        .ref("difficultNumbersText", &MainManager::difficultNumbersText)
        .ref("levelsImages", &MainManager::levelsImages)
        .ref("timesImages", &MainManager::timesImages)
        .ref("difficultsImages", &MainManager::difficultsImages)
        .ref("LevelLocks", &MainManager::LevelLocks)
        .ref("timeLocks", &MainManager::timeLocks)
        .ref("difficultLocks", &MainManager::difficultLocks)
        .ref("currentLevelYellowCircle", &MainManager::currentLevelYellowCircle)
        .ref("currentTimeLevelYellowCircle", &MainManager::currentTimeLevelYellowCircle)
        .ref("currentDifficultLevelYellowCircle", &MainManager::currentDifficultLevelYellowCircle)
        .ref("TournamentLocks", &MainManager::TournamentLocks)
        .ref("campaignModeProgressText", &MainManager::campaignModeProgressText)
        .ref("timeModeProgressText", &MainManager::timeModeProgressText)
        .ref("difficultModeProgressText", &MainManager::difficultModeProgressText)
        .ref("tournamentModeProgressText", &MainManager::tournamentModeProgressText)
        .ref("CampaignPercentageFillImage", &MainManager::CampaignPercentageFillImage)
        .ref("CampaignLevels", &MainManager::CampaignLevels)
        .ref("TimeLevels", &MainManager::TimeLevels)
        .ref("TournamentLevels", &MainManager::TournamentLevels)
        .ref("DifficultLevels", &MainManager::DifficultLevels)
        .ref("LoadingPanel", &MainManager::LoadingPanel)
        .ref("TournamentButtonLock", &MainManager::TournamentButtonLock)
        .ref("UnlockNextLockedLevelButton", &MainManager::UnlockNextLockedLevelButton)
        .ref("UnlockNextLockedTimeLevelButton", &MainManager::UnlockNextLockedTimeLevelButton)
        .field("normalLevelSprite", &MainManager::normalLevelSprite)
        .field("currentLevelSprite", &MainManager::currentLevelSprite)
        .field("ismainpanel", &MainManager::ismainpanel)
        .field("startingLoadTime", &MainManager::startingLoadTime)
        .field("campaign_UL", &MainManager::campaign_UL)
        .field("time_UL", &MainManager::time_UL)
        .field("difficult_UL", &MainManager::difficult_UL)
        .field("tul", &MainManager::tul)
        .get("TouenmentRound", [](const MainManager&) { return TouenmentRound.get(); });
    d.op("_On_Play", &MainManager::_On_Play)
        .op("_On_Garage", &MainManager::_On_Garage)
        .op("_On_Garage_Back", &MainManager::_On_Garage_Back)
        .op("_On_Modes", &MainManager::_On_Modes)
        .op("_On_Modes_Back", &MainManager::_On_Modes_Back)
        .op("_On_Levels_Back", &MainManager::_On_Levels_Back)
        .op("_On_Settings", &MainManager::_On_Settings)
        .op("_On_Settings_Back", &MainManager::_On_Settings_Back)
        .op("_On_Store", &MainManager::_On_Store)
        .op("_On_Store_Back", &MainManager::_On_Store_Back)
        .op("_On_Exit", &MainManager::_On_Exit)
        .op("_On_Exit_Back", &MainManager::_On_Exit_Back)
        .op("QuitQame", &MainManager::QuitQame)
        .op("ShowMainPanel", &MainManager::ShowMainPanel)
        .op("ShowGaragePanel", &MainManager::ShowGaragePanel)
        .op("ShowModesPanel", &MainManager::ShowModesPanel)
        .op("ShowSettingPanel", &MainManager::ShowSettingPanel)
        .op("ShowStorePanel", &MainManager::ShowStorePanel)
        .op("ShowExitPanel", &MainManager::ShowExitPanel)
        .op("ShowLevelsPanel", &MainManager::ShowLevelsPanel)
        .op("ShowLevelsPanelNow", &MainManager::ShowLevelsPanelNow)
        .op("ShowNotEnougCoinsPanel", &MainManager::ShowNotEnougCoinsPanel)
        .op("RefreshCoins", &MainManager::RefreshCoins)
        .op("GiveCoins", &MainManager::GiveCoins)
        .op("EnableFTUE", &MainManager::EnableFTUE)
        .op("Get500Coins", &MainManager::Get500Coins)
        .op("_Get500Coins", &MainManager::_Get500Coins)
        .op("RemoveAdsFor10Reward", &MainManager::RemoveAdsFor10Reward)
        .op("_RemoveAdsFor10Reward", &MainManager::_RemoveAdsFor10Reward)
        .op("UnlockNextLockedLevel", &MainManager::UnlockNextLockedLevel)
        .op("_UnlockNextLockedLevel", &MainManager::_UnlockNextLockedLevel)
        .op("UnlockNextTimeLockedLevel", &MainManager::UnlockNextTimeLockedLevel)
        .op("_UnlockNextTimeLockedLevel", &MainManager::_UnlockNextTimeLockedLevel)
        .op("Get2xDailyReward", &MainManager::Get2xDailyReward)
        .op("_Get2xDailyReward", &MainManager::_Get2xDailyReward)
        .op("CheckDailyReward", &MainManager::CheckDailyReward)
        .op("CheckDailySpin", &MainManager::CheckDailySpin)
        .op("_OnAdvanceDayClick", &MainManager::_OnAdvanceDayClick)
        .op("Advancedailyreward", &MainManager::Advancedailyreward)
        .op("_RateUs", &MainManager::_RateUs)
        .op("OpenRateUsPanel", &MainManager::OpenRateUsPanel)
        .op("MoreGames", &MainManager::MoreGames)
        .op("PrivacyPolicy", &MainManager::PrivacyPolicy)
        .op("Share", &MainManager::Share)
        .op("SelectMode", &MainManager::SelectMode)
        .op("_SetTournamentMode", &MainManager::_SetTournamentMode)
        .op("OpenLevel", &MainManager::OpenLevel)
        .op("OpenTimeLevel", &MainManager::OpenTimeLevel)
        .op("OpenDifficultLevel", &MainManager::OpenDifficultLevel)
        .op("Opentournament", &MainManager::Opentournament)
        .op("LoadSceneNow", &MainManager::LoadSceneNow)
        .op("UnlockLevels", &MainManager::UnlockLevels)
        .op("_UnlockCampaignLevels", &MainManager::_UnlockCampaignLevels)
        .op("_UnlockTimeLevels", &MainManager::_UnlockTimeLevels)
        .op("_UnlockDifficultLevels", &MainManager::_UnlockDifficultLevels)
        .op("UnlockTournamentLevels", &MainManager::UnlockTournamentLevels)
        .op("SetCurrentProgress", &MainManager::SetCurrentProgress);
}

namespace {
// Reads the object's own switch and ignores its parents, unlike the activeInHierarchy test in
// lateUpdate. A null reference counts as inactive.
bool isActive(const Ref<GameObject>& go) {
    return go && go->activeSelf();
}
void setText(const Ref<ui::Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}
/// Scales a panel back to full size: the way the menu brings a panel's bottom strip back in.
void scaleIn(const Ref<GameObject>& go, float seconds) {
    if (go) doScale(go->transform(), Vec3{1, 1, 1}, seconds);
}
/// Percentage of a graded mode's levels cleared: the first level is open from the start.
int progressOf(std::string_view key, size_t levelCount) {
    // Keeps the division below from dividing by zero when the lock list is empty.
    if (levelCount == 0) return 0;
    // Multiplies before dividing, as integer division would otherwise give 0 for nearly every
    // value. With 40 levels and a stored 11, ten are cleared: 10 * 100 / 40 = 25. Fractions are
    // cut off, so a stored 2 gives 2 and not 2.5.
    return (PlayerPrefs::GetInt(key, 1) - 1) * 100 / int(levelCount);
}
// Counts three stars for each level cleared, and the stored number is one ahead of those: 1 gives
// 0, 11 gives 3 * 11 - 3 = 30. The total is passed with its slash, so the result reads "30/120".
std::string stars(std::string_view key, std::string_view total) {
    return fmt::format("{}{}", 3 * PlayerPrefs::GetInt(key, 1) - 3, total);
}
}  // namespace

void MainManager::awake() {
    instance.set(this);
}
void MainManager::onDestroy() {
    instance.clearIf(this);
}

// Plays nothing when no sound manager is published.
void MainManager::click() {
    if (SoundManager::instance) SoundManager::instance->PlayAudioSimple(SoundEffect::Click);
}

// Brings the menu to its opening state from the stored values. The ads manager is fetched once and
// may be null, so the menu also opens without it. The small banner is hidden at the top and asked
// for again only when the panels are set up.
void MainManager::start() {
    AdsManager* ads = AdsManager::instance.get();
    if (ads) ads->HideSmallBanner();
    runtime().setTimeScale(kMenuTimeScale);
    setText(AdsUnlockText, fmt::format("{}/10", PlayerPrefs::GetInt(keys::kRemoveAdCount, 0)));
    if (PlayerPrefs::GetInt(keys::kAdsUnlocked, 0) == 1) game::show(removeadsbtn, false);
    game::show(SparkParticles, false);
    game::show(ModesPanel, false);
    // Reads the stored counts into the members that the level buttons are tested against. It must
    // come before the player can press one.
    UnlockLevels();
    UnlockTournamentLevels();
    RefreshCoins();
    // The captions that take turns under the main panel show the progress from the first frame.
    SetCurrentProgress();
    game::show(CustomRateUsPanel, false);
    game::show(MainPanel, true);
    // Remembers that the main panel is the current one; _On_Store_Back uses this to decide what to
    // bring back.
    ismainpanel = isActive(MainPanel);
    if (AnimationManagerInstance) AnimationManagerInstance->ShowMainPanelAnimation();
    runtime().device().targetFrameRate = 144;
    setText(playerLevel, std::to_string(PlayerPrefs::GetInt(keys::kPlayerLevel, 1)));
    EnableFTUE();
    reportVersionCode(runtime(), "MainMenu");
    if (ads) {
        ads->ShowSmallBanner(1);
        ads->HideLargeBanner();
    }
    // A one-time request to open on the garage. The flag is cleared before it is acted on, so the
    // next menu start shows the main panel unless something sets it again.
    if (ads && ads->Nextadcheck) {
        ads->Nextadcheck = false;
        game::show(MainPanel, false);
        game::show(GaragePanel, true);
        ShowGaragePanel(true);
    }
}

void MainManager::EnableFTUE() {
    // A missing key counts as a first run. The answer is kept in a local because the key is
    // cleared a few lines below, while the rest of the method still depends on it.
    bool first = PlayerPrefs::GetInt(keys::kFirstTime, 1) == 1;
    // The first run keeps the player on the first level: no scrolling the grid away from it.
    for (auto& p : FirstTimePanels) game::show(p, first);
    if (first) PlayerPrefs::SetInt(keys::kFirstTime, 0);
    if (levelsScrollRect) {
        if (first) levelsScrollRect->setEnabled(false);
        levelsScrollRect->horizontal = !first;
    }
    if (levelsScrollBar) levelsScrollBar->interactable = !first;
    if (first) game::show(DailyRewardLandscape, false);
    game::show(ShowCoins, !first);
}

// ---- panel switches

void MainManager::ShowMainPanel(bool show) {
    // The camera moves only when the panel is shown; hiding it leaves the camera to whichever
    // panel comes next.
    if (show && MainCamera) doMove(MainCamera->transform(), kMainCameraPosition, 0.5f);
    // Kept in step with the panel so that the store, which can be opened over other panels, knows
    // what was there before. Code that switches MainPanel through game::show leaves this flag as
    // it was.
    ismainpanel = show;
    game::show(MainPanel, show);
    click();
}

void MainManager::ShowGaragePanel(bool show) {
    game::show(GaragePanel, show);
    if (show) {
        if (LeftRightMove) LeftRightMove->setEnabled(false);
        if (MainCamera) doMove(MainCamera->transform(), kGarageCameraPosition, 0.5f);
        if (followPlayer) {
            // The component is switched off before its transform is turned to a yaw of 180
            // degrees, and a call with false switches it on again.
            followPlayer->setEnabled(false);
            doRotate(followPlayer->transform(), Vec3{0, 180, 0}, 0.5f);
        }
    } else if (followPlayer) {
        followPlayer->setEnabled(true);
    }
    click();
}

void MainManager::ShowModesPanel(bool show) {
    game::show(ModesPanel, show);
    if (AnimationManagerInstance) AnimationManagerInstance->ShowModesPanelAnimation(show);
    click();
    // The ad request and the report below run for hiding as well as for showing, so
    // ShowLevelsPanelNow, which passes false, triggers them too.
    if (AdsManager* ads = AdsManager::instance.get()) ads->showInterstitialAd(1, 2);
    reportVersionCode(runtime(), "SelectClicked");
}

void MainManager::ShowSettingPanel(bool show) {
    game::show(SettingsPanel, show);
    click();
}

void MainManager::ShowStorePanel(bool show) {
    game::show(StorePanel, show);
    if (AdsManager* ads = AdsManager::instance.get()) ads->HideLargeBanner();
    click();
}

void MainManager::ShowExitPanel(bool show) {
    game::show(ExitPanel, show);
    click();
}

void MainManager::ShowLevelsPanel(bool show) {
    // Passing false only plays the click. The levels panel is closed by _On_Levels_Back or by
    // opening a graded level.
    if (show) game::show(LevelsPanel, true);
    click();
}

void MainManager::ShowLevelsPanelNow() {
    game::show(LevelsPanel, true);
    // Hiding the modes panel through its own method also brings its animation, click and ad
    // request.
    ShowModesPanel(false);
}

void MainManager::ShowNotEnougCoinsPanel(bool show) {
    game::show(NotEnoughCoinsPanel, show);
}

// ---- navigation

void MainManager::_On_Play() {
    // Clears ismainpanel, so a store opened from the garage closes back to the garage and not to
    // the main panel.
    ShowMainPanel(false);
    ShowGaragePanel(true);
    if (AdsManager* ads = AdsManager::instance.get()) ads->showInterstitialAd(1, 1);
    reportVersionCode(runtime(), "Play");
}

void MainManager::_On_Garage() {
    // Uses game::show for both panels, so there is no click sound, no camera move and no change to
    // ismainpanel here, unlike in _On_Play.
    game::show(GaragePanel, true);
    game::show(MainPanel, false);
    reportVersionCode(runtime(), "Play");
}

void MainManager::_On_Garage_Back() {
    // Going through ShowMainPanel returns the camera from the garage position and sets ismainpanel
    // again.
    ShowMainPanel(true);
    game::show(GaragePanel, false);
    scaleIn(MainPanelBottom, 0.01f);
    timedInterstitial();
}

void MainManager::_On_Modes_Back() {
    // Uses the full garage switch, and not a plain show, so the camera and followPlayer are put
    // into their garage state again.
    ShowGaragePanel(true);
    game::show(ModesPanel, false);
    timedInterstitial();
}

void MainManager::_On_Levels_Back() {
    game::show(LevelsPanel, false);
    // The modes panel is shown directly, which leaves out the interstitial and the report that
    // ShowModesPanel would add to the timed ad requested below.
    game::show(ModesPanel, true);
    timedInterstitial();
    game::show(GaragePanel, false);
}

void MainManager::_On_Settings() {
    ShowSettingPanel(true);
    if (AdsManager* ads = AdsManager::instance.get()) ads->ShowLargeBanner(1);
    reportVersionCode(runtime(), "Setting");
}

void MainManager::_On_Settings_Back() {
    ShowSettingPanel(false);
    ShowMainPanel(true);
    game::show(ShowCoins, true);
    timedInterstitial();
    if (AdsManager* ads = AdsManager::instance.get()) ads->HideLargeBanner();
}

void MainManager::_On_Store() {
    // The settings panel has to be tested before the last line hides it. This handler covers ads,
    // the report and the settings panel; the store panel itself is opened by ShowStorePanel.
    if (AdsManager* ads = AdsManager::instance.get(); ads && isActive(SettingsPanel)) ads->ShowSmallBanner(1);
    reportVersionCode(runtime(), "Store");
    game::show(SettingsPanel, false);
}

void MainManager::_On_Store_Back() {
    ShowStorePanel(false);
    // Restores what was there before the store. Opened from the main panel, the flag is true and
    // the panel and camera come back; opened from the garage, it is false and the main panel stays
    // hidden.
    ShowMainPanel(ismainpanel);
    scaleIn(MainPanelBottom, 0.25f);
    timedInterstitial();
}

void MainManager::_On_Exit() {
    ShowExitPanel(true);
    ShowMainPanel(false);
    if (AdsManager* ads = AdsManager::instance.get()) ads->ShowLargeBanner(1);
    reportVersionCode(runtime(), "Exit");
}

void MainManager::_On_Exit_Back() {
    // Handles only the ads. The panels are switched by the caller, as the Back branch of
    // lateUpdate does right after this call.
    timedInterstitial();
    if (AdsManager* ads = AdsManager::instance.get()) ads->HideLargeBanner();
}

void MainManager::timedInterstitial() {
    if (AdsManager* ads = AdsManager::instance.get()) ads->showInterstitialAd_WithTimer(1);
}

void MainManager::lateUpdate() {
    // Tests the whole parent chain, so a panel that is switched on under an inactive parent does
    // not receive keys. A null panel counts as closed.
    auto up = [](const Ref<GameObject>& p) { return p && p->activeInHierarchy(); };
    PlayerControls& controls = runtime().service<PlayerControls>();
    // Confirm is handled first and ends the frame's work, so when both actions are pending Back is
    // not taken in this call.
    if (controls.take(Action::Confirm)) {
        // Confirm answers the question in front, or plays from the main panel.
        if (up(ExitPanel)) QuitQame();
        else if (up(MainPanel) && !up(SettingsPanel) && !up(StorePanel)) _On_Play();
        return;
    }
    if (!controls.take(Action::Back)) return;
    // Tested from the front panel to the rear one, because several can be active at once: with the
    // store open over the main panel, Back closes the store and does not go on to the exit
    // question. The exit panel needs two extra switches, since _On_Exit_Back leaves the panels
    // alone.
    if (up(ExitPanel)) {
        _On_Exit_Back();
        ShowExitPanel(false);
        ShowMainPanel(true);
    } else if (up(StorePanel)) _On_Store_Back();
    else if (up(SettingsPanel)) _On_Settings_Back();
    else if (up(LevelsPanel)) _On_Levels_Back();
    else if (up(ModesPanel)) _On_Modes_Back();
    else if (up(GaragePanel)) _On_Garage_Back();
    else if (up(MainPanel)) _On_Exit();
}

void MainManager::QuitQame() {
    runtime().log().info("MainManager: quit requested");
    runtime().requestQuit();
    click();
}

// ---- coins

void MainManager::RefreshCoins() {
    // A stored 2500 is written as "2500/-". Both labels take the same string, so the menu and the
    // store agree.
    std::string s = fmt::format("{}/-", PlayerPrefs::GetInt(_COINS_PP, 0));
    setText(coinsAmount, s);
    setText(CoinsAmountStorePannel, s);
}

void MainManager::GiveCoins(int amount) {
    // Adds to the stored balance, not to a copy in memory, so coins paid elsewhere are not
    // overwritten. A negative amount would be subtracted, with no floor at zero. The labels are
    // refreshed after the write because they read the stored value.
    PlayerPrefs::SetInt(_COINS_PP, PlayerPrefs::GetInt(_COINS_PP, 0) + amount);
    RefreshCoins();
}

// ---- rewarded offers: each request names its grant by reward type and asks for the ad.

void MainManager::Get500Coins() { requestRewardedAd(RewardType::Coins500); }
// The coins are paid whether or not a store controller exists; only the message depends on it.
void MainManager::_Get500Coins() {
    if (StoreRewardedController* store = StoreRewardedController::instance.get())
        store->showReward("500 GOLD REWARD RECIEVED", "CLAIM");
    GiveCoins(500);
}

void MainManager::Get2xDailyReward() { requestRewardedAd(RewardType::DoubleDailyReward); }
// Pays the amount of the last claimed day once more. Days count from 1, so a calendar of seven
// rewards accepts 1 to 7; with 0, a larger number or no calendar, nothing is paid and the panel
// stays closed.
void MainManager::_Get2xDailyReward() {
    DailyRewards* cal = DailyRewards::instance.get();
    if (!cal || cal->lastReward < 1 || size_t(cal->lastReward) > cal->rewards.size()) return;
    GiveCoins(cal->GetReward(cal->lastReward).reward);
    game::show(DoubleReceivedPanel, true);
}

// ---- daily reward and wheel

void MainManager::CheckDailyReward() {
    game::show(DailyRewardCanvas, true);
    // An active object stays invisible under an inactive parent, so the direct parent is switched
    // on as well.
    if (DailyRewardCanvas)
        if (Transform* parent = DailyRewardCanvas->transform().parent()) parent->gameObject().setActive(true);
    click();
}

void MainManager::CheckDailySpin() {
    if (FortuneWheelManager* wheel = FortuneWheelManager::instance.get(); wheel && wheel->SpinPanel) {
        // The wheel is brought up by setting its scale to full size, not by activating the panel.
        wheel->SpinPanel->transform().setLocalScale({1, 1, 1});
        // The wheel's own counter last changed with the wheel: coins earned elsewhere since show now.
        if (wheel->CurrentCoinsText)
            wheel->CurrentCoinsText->text = std::to_string(PlayerPrefs::GetInt(_COINS_PP, 0));
    }
    click();
}

void MainManager::_OnAdvanceDayClick() {
    // Goes through the reference held by this component, while Advancedailyreward finds the
    // interface through its published instance. Both end in the same call.
    if (dailyrewardInterface) dailyrewardInterface->_OnAdvanceDayClick();
}

void MainManager::Advancedailyreward() {
    if (DailyRewardsInterface* ui = DailyRewardsInterface::instance.get()) ui->_OnAdvanceDayClick();
}

void MainManager::RemoveAdsFor10Reward() { requestRewardedAd(RewardType::RemoveAdsForTen); }
void MainManager::_RemoveAdsFor10Reward() {
    // Includes the ad just watched. With 8 stored, n is 9, the label reads "9/10" and nothing else
    // changes; the next one makes n 10 and removes the ads.
    int n = PlayerPrefs::GetInt(keys::kRemoveAdCount, 0) + 1;
    setText(AdsUnlockText, fmt::format("{}/10", n));
    if (n > 9) {
        // start reads this flag to keep the offer's button hidden in later runs.
        PlayerPrefs::SetInt(keys::kAdsUnlocked, 1);
        if (AdsManager* ads = AdsManager::instance.get()) {
            ads->HideSmallBanner();
            ads->HideLargeBanner();
        }
        game::show(removeadsbtn, false);
    }
    // The count goes on past ten: the offer's label keeps showing every ad watched.
    PlayerPrefs::SetInt(keys::kRemoveAdCount, n);
}

void MainManager::UnlockNextLockedLevel() { requestRewardedAd(RewardType::UnlockNextLevel); }
void MainManager::_UnlockNextLockedLevel() {
    // The stored count is raised without a cap. UnlockLevels then rereads it and limits the member
    // to the size of the grid, so with 40 locks a stored 41 still gives a campaign_UL of 40.
    PlayerPrefs::SetInt(_CAMPIAGN_UNLOCKED_LEVELS_PP,
                        PlayerPrefs::GetInt(_CAMPIAGN_UNLOCKED_LEVELS_PP, 1) + 1);
    UnlockLevels();
}

void MainManager::UnlockNextTimeLockedLevel() { requestRewardedAd(RewardType::UnlockNextTimeLevel); }
void MainManager::_UnlockNextTimeLockedLevel() {
    // Works like the campaign grant, on the time mode's own count.
    PlayerPrefs::SetInt(_TIME_UNLOCKED_LEVELS_PP, PlayerPrefs::GetInt(_TIME_UNLOCKED_LEVELS_PP, 1) + 1);
    UnlockLevels();
}

// ---- links

void MainManager::_RateUs() {
    GamePlatform::current().links().open(links::rateUs());
}

void MainManager::OpenRateUsPanel() {
    reportVersionCode(runtime(), "RateUs");
    _RateUs();
}

void MainManager::MoreGames() {
    click();
    GamePlatform::current().links().open(
        fmt::format("{}/store/apps/developer?id={}", links::kStoreBase, links::kDeveloperName));
}

void MainManager::PrivacyPolicy() {
    click();
    GamePlatform::current().links().open(links::kPrivacyPolicy);
}

// ---- level selection

void MainManager::SelectMode(int mode) {
    game::show(LevelsPanel, true);
    game::show(ModesPanel, false);
    // All four groups are hidden before one is shown, so no group from an earlier choice stays on
    // screen behind the new one.
    for (auto* g : {&CampaignLevels, &TimeLevels, &TournamentLevels, &DifficultLevels}) game::show(*g, false);
    // Limits the number before it is stored and used as an index. groups[mode - 1] stays inside
    // the array as long as kClassic is 1 and kDifficult is 4.
    mode = std::clamp(mode, mode::kClassic, mode::kDifficult);
    PlayerPrefs::SetInt(_CURRENT_MODE_PP, mode);
    // The order has to match the mode numbers: position 0 belongs to mode 1, position 3 to mode 4.
    const Ref<GameObject>* groups[] = {&CampaignLevels, &TimeLevels, &TournamentLevels, &DifficultLevels};
    game::show(*groups[mode - 1], true);
    _SetTournamentMode(mode);
    if (AdsManager* ads = AdsManager::instance.get()) ads->showInterstitialAd(1, 3);
    reportVersionCode(runtime(), "LevelScreen");
}

void MainManager::_SetTournamentMode(int mode) {
    // Stored as a separate flag beside the current mode, and written on each selection so that
    // leaving the tournament sets it back to 0.
    PlayerPrefs::SetInt(_TOURNAMENT_MODE_PP, mode == mode::kTournament ? 1 : 0);
}

void MainManager::openGradedLevel(int level, int unlocked, std::string_view currentKey) {
    // Levels count from 1, so with 5 unlocked, level 5 opens and level 6 is ignored without a
    // message. The limit passed in is the member already capped by refreshGrid, not the raw stored
    // count.
    if (level > unlocked) return;
    game::show(LevelsPanel, false);
    if (followPlayer) followPlayer->gameObject().setActive(false);
    game::show(LoadingPanel, true);
    // Stored before the load is scheduled, so the choice is in place when the next scene starts.
    PlayerPrefs::SetInt(currentKey, level);
    reportVersionCode(runtime(), "LevelClicked");
    scheduleLoad();
}

void MainManager::OpenLevel(int level) {
    openGradedLevel(level, campaign_UL, _CAMPIAGN_CURRENT_LEVEL_PP);
}
void MainManager::OpenTimeLevel(int level) {
    openGradedLevel(level, time_UL, _TIME_CURRENT_LEVEL_PP);
}
void MainManager::OpenDifficultLevel(int level) {
    openGradedLevel(level, difficult_UL, _DIFFICULT_CURRENT_LEVEL_PP);
}

void MainManager::Opentournament(int level) {
    // The round is kept both in the shared value and in the preferences. The preference is written
    // after scheduleLoad, which works because the load waits for a later tween update and does not
    // run inside that call.
    TouenmentRound = level;
    game::show(LoadingPanel, true);
    scheduleLoad();
    reportVersionCode(runtime(), "LevelClicked");
    PlayerPrefs::SetInt(_TOURNAMENT_CURRENT_LEVEL_PP, level);
}

void MainManager::scheduleLoad() {
    // A zero delay on real time: the load goes out on the tweens' next update, after the loading panel
    // has had its frame on screen.
    runtime().tweens().delayedCall(
        this, 0, [this] { LoadSceneNow(); }, true);
}

void MainManager::LoadSceneNow() {
    // Loads the loading scene, not the level. LoadingManager goes on to the gameplay scene from
    // there.
    runtime().scenes().loadScene(scene::kLoading);
}

// ---- progress

void MainManager::UnlockLevels() {
    // The order matters: the counts are read first, the refresh calls then cap them by reference,
    // and moveUnlockButton uses the capped numbers as indexes.
    campaign_UL = PlayerPrefs::GetInt(_CAMPIAGN_UNLOCKED_LEVELS_PP, 1);
    time_UL = PlayerPrefs::GetInt(_TIME_UNLOCKED_LEVELS_PP, 1);
    difficult_UL = PlayerPrefs::GetInt(_DIFFICULT_UNLOCKED_LEVELS_PP, 1);
    _UnlockCampaignLevels();
    _UnlockTimeLevels();
    _UnlockDifficultLevels();
    UnlockTournamentLevels();
    // The count serves as the index of the first level still locked: with 5 open, index 5 is level
    // 6.
    moveUnlockButton(UnlockNextLockedLevelButton, LevelLocks, campaign_UL);
    moveUnlockButton(UnlockNextLockedTimeLevelButton, timeLocks, time_UL);
    game::show(TournamentButtonLock, false);
}

void MainManager::moveUnlockButton(Ref<ui::RectTransform>& button, std::vector<Ref<ui::Image>>& locks,
                                   int count) {
    if (!button) return;
    // When every level is open the count equals the list size, 40 for 40 locks, and there is no
    // next lock to sit on, so the button is hidden. An empty slot in the list is treated the same
    // way.
    if (count < 0 || size_t(count) >= locks.size() || !locks[size_t(count)]) {
        button->gameObject().setActive(false);
        return;
    }
    // The button becomes a child of the lock it offers to open, so an anchored position of zero
    // places it on that lock; the tween slides it there in half a second.
    button->setParent(&locks[size_t(count)]->transform(), true);
    ui::doAnchorPos(*button, Vec2{0, 0}, 0.5f).setEase(Ease::OutBack);
}

// Repaints one mode's grid from its unlocked count. The count is a reference and is capped in the
// caller's member. The lock list sets the size of the grid; the other lists may be shorter, since
// each is checked against its own length.
void MainManager::refreshGrid(int& count, std::vector<Ref<ui::Image>>& locks,
                              std::vector<Ref<ui::Text>>& numbers, std::vector<Ref<ui::Image>>& images,
                              std::vector<Ref<GameObject>>& circles) {
    // An empty lock list brings the count to 0, which leaves no level of that mode to open.
    count = std::min(count, int(locks.size()));
    // Only the lock's image is disabled and its object stays active, because the unlock button may
    // still be its child and would vanish with it.
    for (int i = 0; i < count; ++i)
        if (locks[size_t(i)]) locks[size_t(i)]->setEnabled(false);
    // Every level is put back to the normal look first, so the one that was furthest before loses
    // its highlight.
    for (size_t i = 0; i < locks.size(); ++i) {
        if (i < numbers.size() && numbers[i]) numbers[i]->color = bluecolor;
        if (i < images.size() && images[i]) images[i]->sprite = normalLevelSprite;
        if (i < circles.size()) game::show(circles[i], false);
    }
    // The furthest open level stands out; a count of 0 (a store written by hand) marks none.
    size_t cur = size_t(count - 1);
    // With a count of 0, cur has wrapped round to the largest size_t, so this return must stay
    // ahead of its first use.
    if (count < 1) return;
    if (cur < numbers.size() && numbers[cur]) numbers[cur]->color = whiteColor;
    if (cur < images.size() && images[cur]) images[cur]->sprite = currentLevelSprite;
    if (cur < circles.size()) game::show(circles[cur], true);
}

void MainManager::_UnlockCampaignLevels() {
    refreshGrid(campaign_UL, LevelLocks, levelNumbersText, levelsImages, currentLevelYellowCircle);
}
void MainManager::_UnlockTimeLevels() {
    refreshGrid(time_UL, timeLocks, timeNumbersText, timesImages, currentTimeLevelYellowCircle);
}
void MainManager::_UnlockDifficultLevels() {
    refreshGrid(difficult_UL, difficultLocks, difficultNumbersText, difficultsImages,
                currentDifficultLevelYellowCircle);
}

void MainManager::UnlockTournamentLevels() {
    // Read from the store on every call, because the end of this method may replace tul with
    // another figure.
    tul = std::min(PlayerPrefs::GetInt(_TOURNAMENT_UNLOCKED_LEVELS_PP, 1), int(TournamentLocks.size()));
    for (int i = 0; i < tul; ++i) game::show(TournamentLocks[size_t(i)], false);
    // Three stars for each round beyond the first: with 3 open and at least that many locks, 3 * 3
    // - 3 gives "6/9".
    int shown = tul > 40 ? 9 : 3 * tul - 3;
    setText(tournamentModeProgressText, fmt::format("{}/9", shown));
    // From here on tul holds the star figure and not the number of open rounds: the 3 in the
    // example above has become 6. Code that needs the round count has to read the stored value.
    if (tul <= 40) tul = shown;
}

int MainManager::GetCurrentCampaignProgress() const {
    // The lock list supplies the number of levels, so an unfilled list gives 0 percent. The other
    // two modes follow the same pattern with their own key and list.
    return progressOf(_CAMPIAGN_UNLOCKED_LEVELS_PP, LevelLocks.size());
}
int MainManager::GetCurrentTimeProgress() const {
    return progressOf(_TIME_UNLOCKED_LEVELS_PP, timeLocks.size());
}
int MainManager::GetCurrentDifficultProgress() const {
    return progressOf(_DIFFICULT_UNLOCKED_LEVELS_PP, difficultLocks.size());
}

void MainManager::SetCurrentProgress() {
    int pct = GetCurrentCampaignProgress();
    std::string label = fmt::format("{}% COMPLETED", pct);
    setText(PercentageCompleteText, label);
    setText(PercentageCompleteText2, label);
    // The fill runs from 0 to 1, so 25 percent becomes 0.25.
    if (CampaignPercentageFillImage) CampaignPercentageFillImage->setFillAmount(float(pct) / 100.f);
    // The totals are fixed text, three stars for each of 40, 40 and 20 levels. They do not follow
    // the lock lists, so a change in the number of levels has to be made here as well.
    setText(campaignModeProgressText, stars(_CAMPIAGN_UNLOCKED_LEVELS_PP, "/120"));
    setText(timeModeProgressText, stars(_TIME_UNLOCKED_LEVELS_PP, "/120"));
    setText(difficultModeProgressText, stars(_DIFFICULT_UNLOCKED_LEVELS_PP, "/60"));
}

// ---- companions

RR_DESCRIBE(scrollpos, Component) {
    d.ref("scrollRect", &scrollpos::scrollRect)
        .op("ResetScrollViewPosition", &scrollpos::ResetScrollViewPosition);
}

void scrollpos::ResetScrollViewPosition() {
    if (scrollRect) scrollRect->setNormalizedPosition({0, 1});
}

RR_DESCRIBE(onenablegarage, Component) {}

void onenablegarage::onEnable() {
    // Runs each time the object is enabled, not just once at start, so reopening the garage
    // refreshes the locks. It does nothing while no garage manager is published.
    if (GarageManager::instance) GarageManager::instance->UnlockBikes();
}

RR_DESCRIBE(modesLock, Component) {
    d.ref("TimeLock", &modesLock::TimeLock)
        .ref("TournamentLock", &modesLock::TournamentLock)
        .ref("StellOFBallLcok", &modesLock::StellOFBallLcok)
        .ref("ComapingnModeleveltext", &modesLock::ComapingnModeleveltext)
        .ref("timmeModeLevelText", &modesLock::timmeModeLevelText)
        .ref("Tournamnentleveltext", &modesLock::Tournamnentleveltext)
        .ref("BallOFBALANCELEVELTEXT", &modesLock::BallOFBALANCELEVELTEXT);
    d.op("ModeLockCheck", &modesLock::ModeLockCheck)
        .op("LevelTextDisplay", &modesLock::LevelTextDisplay)
        .op("unlockTime", &modesLock::unlockTime)
        .op("_unlockTime", &modesLock::_unlockTime)
        .op("unlockTournament", &modesLock::unlockTournament)
        .op("_unlockTournament", &modesLock::_unlockTournament)
        .op("unlocksteelball", &modesLock::unlocksteelball)
        .op("_unlocksteelball", &modesLock::_unlocksteelball);
}

void modesLock::awake() {
    instance.set(this);
}
void modesLock::onDestroy() {
    instance.clearIf(this);
}

// Both steps read the store afresh whenever the object is enabled, so progress made since the last
// time shows without a separate notification.
void modesLock::onEnable() {
    ModeLockCheck();
    LevelTextDisplay();
}

// The modes open in a chain: campaign progress opens time, time opens the tournament, and the
// tournament opens steel ball. Each link can also be opened by its own stored flag, which the
// grant methods below set.
void modesLock::ModeLockCheck() {
    // Locks only ever open here: a mode once earned stays open.
    auto earned = [](std::string_view countKey, int above, std::string_view adKey) {
        // The limit is exclusive: with 4, a stored 5 opens the lock and a stored 4 does not. A
        // missing key counts as 0.
        return PlayerPrefs::GetInt(countKey, 0) > above || PlayerPrefs::GetInt(adKey, 0) == 1;
    };
    if (earned(MainManager::_CAMPIAGN_UNLOCKED_LEVELS_PP, 4, keys::kTimeModeUnlocked))
        game::show(TimeLock, false);
    if (earned(MainManager::_TIME_UNLOCKED_LEVELS_PP, 4, keys::kTournamentModeUnlocked))
        game::show(TournamentLock, false);
    // The limit is 1 here, so a second open tournament round is enough.
    if (earned(MainManager::_TOURNAMENT_UNLOCKED_LEVELS_PP, 1, keys::kSteelBallModeUnlocked))
        game::show(StellOFBallLcok, false);
}

void modesLock::LevelTextDisplay() {
    MainManager* mm = MainManager::instance.get();
    // Inside this method the lambda's name hides game::show. It writes the stored count over the
    // list size, such as "5/40"; without a main manager the total is 0.
    auto show = [](const Ref<ui::Text>& t, std::string_view key, size_t total) {
        setText(t, fmt::format("{}/{}", PlayerPrefs::GetInt(key, 0), total));
    };
    show(ComapingnModeleveltext, MainManager::_CAMPIAGN_UNLOCKED_LEVELS_PP, mm ? mm->LevelLocks.size() : 0);
    show(timmeModeLevelText, MainManager::_TIME_UNLOCKED_LEVELS_PP, mm ? mm->timeLocks.size() : 0);
    show(Tournamnentleveltext, MainManager::_TOURNAMENT_UNLOCKED_LEVELS_PP,
         mm ? mm->TournamentLocks.size() : 0);
    // The steel ball label uses the difficult mode's count and locks, just as unlocksteelball asks
    // for the UnlockDifficultMode reward.
    show(BallOFBALANCELEVELTEXT, MainManager::_DIFFICULT_UNLOCKED_LEVELS_PP,
         mm ? mm->difficultLocks.size() : 0);
}

void modesLock::unlockTime() { requestRewardedAd(RewardType::UnlockTimeMode); }
void modesLock::unlockTournament() { requestRewardedAd(RewardType::UnlockTournamentMode); }
void modesLock::unlocksteelball() { requestRewardedAd(RewardType::UnlockDifficultMode); }

void modesLock::_unlockTime() {
    // The flag must be written before ModeLockCheck, which reads it back to decide whether the
    // lock goes. The other two grants keep the same order.
    PlayerPrefs::SetInt(keys::kTimeModeUnlocked, 1);
    ModeLockCheck();
}
void modesLock::_unlockTournament() {
    PlayerPrefs::SetInt(keys::kTournamentModeUnlocked, 1);
    ModeLockCheck();
}
void modesLock::_unlocksteelball() {
    PlayerPrefs::SetInt(keys::kSteelBallModeUnlocked, 1);
    ModeLockCheck();
}

RR_DESCRIBE(levelhandler, Component) {
    d.op("check", &levelhandler::check);
}

// Hides an unlock button once the stored count equals the number of locks, so 40 stored with 40
// locks hides it. It compares the raw stored number, not the capped member, and never shows a
// button again.
void levelhandler::check() {
    MainManager* mm = MainManager::instance.get();
    if (!mm) return;
    if (PlayerPrefs::GetInt(MainManager::_CAMPIAGN_UNLOCKED_LEVELS_PP, 0) == int(mm->LevelLocks.size()) &&
        mm->UnlockNextLockedLevelButton)
        mm->UnlockNextLockedLevelButton->gameObject().setActive(false);
    if (PlayerPrefs::GetInt(MainManager::_TIME_UNLOCKED_LEVELS_PP, 0) == int(mm->timeLocks.size()) &&
        mm->UnlockNextLockedTimeLevelButton)
        mm->UnlockNextLockedTimeLevelButton->gameObject().setActive(false);
}

}  // namespace rr::game
