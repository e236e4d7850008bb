#pragma once
// The main menu's controller: its panels and the moves between them, the coin display, the first-run
// panels, the rewarded offers of the menu and its outward links, and the levels panel where a mode
// and a level are chosen and opened.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "game/core/funnel.h"
#include "game/core/links.h"
#include "game/core/pref_keys.h"

namespace rr::ui {
class Text;
class Image;
class ScrollRect;
class Scrollbar;
class RectTransform;
}  // namespace rr::ui

namespace rr::game {

class AnimationManager;
class DailyRewardsInterface;
class FollowPlayer;
class LeftRightMove;

class MainManager : public Component {
    RR_COMPONENT(MainManager)
  public:
    static inline Published<MainManager> instance;
    /// Tournament last opened from the menu; reported with the tournament's start and end.
    static inline Static<int>& TouenmentRound = menuTournamentRound;
    static inline Static<bool> showloadingAdText{true};

    static constexpr std::string_view _COINS_PP = PrefKeys::_COINS_PP;
    static constexpr std::string_view _CURRENT_MODE_PP = PrefKeys::_CURRENT_MODE_PP;
    static constexpr std::string_view _TOURNAMENT_MODE_PP = PrefKeys::_TOURNAMENT_MODE_PP;
    static constexpr std::string_view _TOURNAMENT_UNLOCKED_LEVELS_PP =
        PrefKeys::_TOURNAMENT_UNLOCKED_LEVELS_PP;
    static constexpr std::string_view _TOURNAMENT_CURRENT_LEVEL_PP = PrefKeys::_TOURNAMENT_CURRENT_LEVEL_PP;
    static constexpr std::string_view _CAMPIAGN_UNLOCKED_LEVELS_PP = PrefKeys::_CAMPIAGN_UNLOCKED_LEVELS_PP;
    static constexpr std::string_view _CAMPIAGN_CURRENT_LEVEL_PP = PrefKeys::_CAMPIAGN_CURRENT_LEVEL_PP;
    static constexpr std::string_view _TIME_UNLOCKED_LEVELS_PP = PrefKeys::_TIME_UNLOCKED_LEVELS_PP;
    static constexpr std::string_view _TIME_CURRENT_LEVEL_PP = PrefKeys::_TIME_CURRENT_LEVEL_PP;
    static constexpr std::string_view _DIFFICULT_UNLOCKED_LEVELS_PP = PrefKeys::_DIFFICULT_UNLOCKED_LEVELS_PP;
    static constexpr std::string_view _DIFFICULT_CURRENT_LEVEL_PP = PrefKeys::_DIFFICULT_CURRENT_LEVEL_PP;

    static constexpr Vec3 kMainCameraPosition{1192.98f, 678.6802f, -193.46f};
    static constexpr Vec3 kGarageCameraPosition{1189.14f, 677.6f, -194.7f};

    // ---- panels and objects
    Ref<GameObject> MainPanel, MainPanelBottom, LevelsPanel, SettingsPanel, StorePanel, ModesPanel, ExitPanel,
        GaragePanel, SparkParticles, NotEnoughCoinsPanel, CustomRateUsPanel, ShowCoins, removeadsbtn,
        DailyRewardLandscape, DoubleReceivedPanel, DailyRewardCanvas;
    std::vector<Ref<GameObject>> FirstTimePanels;

    // ---- controls and texts
    Ref<ui::Text> AdsUnlockText, playerLevel, coinsAmount, CoinsAmountStorePannel;
    Ref<ui::ScrollRect> levelsScrollRect;
    Ref<ui::Scrollbar> levelsScrollBar, modesScrollBar;
    /// The two "% COMPLETED" labels of the menu's animated panels.
    Ref<ui::Text> PercentageCompleteText, PercentageCompleteText2;

    // ---- showroom
    Ref<GameObject> MainCamera;
    /// The showroom's side-to-side mover and the pivot of its orbit: switched off while the garage
    /// holds the bike still in front of the camera.
    Ref<game::LeftRightMove> LeftRightMove;
    Ref<game::FollowPlayer> followPlayer;
    Ref<game::AnimationManager> AnimationManagerInstance;
    Ref<game::DailyRewardsInterface> dailyrewardInterface;

    // ---- levels panel
    std::vector<Ref<ui::Text>> levelNumbersText, timeNumbersText, difficultNumbersText;
    std::vector<Ref<ui::Image>> levelsImages, timesImages, difficultsImages;
    std::vector<Ref<ui::Image>> LevelLocks, timeLocks, difficultLocks;
    std::vector<Ref<GameObject>> currentLevelYellowCircle, currentTimeLevelYellowCircle,
        currentDifficultLevelYellowCircle;
    std::vector<Ref<GameObject>> TournamentLocks;
    Color bluecolor{0.4f, 0.65f, 1, 1};
    Color whiteColor = Color::white();
    std::string normalLevelSprite = "rounded";
    std::string currentLevelSprite = "gloss";
    Ref<ui::Text> campaignModeProgressText, timeModeProgressText, difficultModeProgressText,
        tournamentModeProgressText;
    Ref<ui::Image> CampaignPercentageFillImage;
    Ref<GameObject> CampaignLevels, TimeLevels, TournamentLevels, DifficultLevels, LoadingPanel,
        TournamentButtonLock;
    Ref<ui::RectTransform> UnlockNextLockedLevelButton, UnlockNextLockedTimeLevelButton;

    // ---- run-time state
    bool ismainpanel = false;
    float startingLoadTime = 3;
    int campaign_UL = 0, time_UL = 0, difficult_UL = 0, tul = 0;

    // ---- navigation
    void _On_Play();
    void _On_Garage();
    void _On_Garage_Back();
    void _On_Modes() {}
    void _On_Modes_Back();
    void _On_Levels_Back();
    void _On_Settings();
    void _On_Settings_Back();
    void _On_Store();
    void _On_Store_Back();
    void _On_Exit();
    void _On_Exit_Back();
    void QuitQame();

    // ---- panel switches
    void ShowMainPanel(bool show);
    void ShowGaragePanel(bool show);
    void ShowModesPanel(bool show);
    void ShowSettingPanel(bool show);
    void ShowStorePanel(bool show);
    void ShowExitPanel(bool show);
    void ShowLevelsPanel(bool show);
    void ShowLevelsPanelNow();
    void ShowNotEnougCoinsPanel(bool show);

    // ---- coins and the first run
    void RefreshCoins();
    void GiveCoins(int amount);
    void EnableFTUE();

    // ---- rewarded offers: the request asks for an ad, the grant is what the ad pays
    void Get500Coins();
    void _Get500Coins();
    void RemoveAdsFor10Reward();
    void _RemoveAdsFor10Reward();
    void UnlockNextLockedLevel();
    void _UnlockNextLockedLevel();
    void UnlockNextTimeLockedLevel();
    void _UnlockNextTimeLockedLevel();
    void Get2xDailyReward();
    /// Pays the calendar's last claimed day once more.
    void _Get2xDailyReward();

    // ---- daily reward and wheel
    void CheckDailyReward();
    void CheckDailySpin();
    void _OnAdvanceDayClick();
    void Advancedailyreward();

    // ---- links
    void _RateUs();
    void OpenRateUsPanel();
    void MoreGames();
    void PrivacyPolicy();
    void Share() {}

    // ---- level selection
    void SelectMode(int mode);
    void _SetTournamentMode(int mode);
    void OpenLevel(int level);
    void OpenTimeLevel(int level);
    void OpenDifficultLevel(int level);
    void Opentournament(int level);
    void LoadSceneNow();

    // ---- progress
    void UnlockLevels();
    void _UnlockCampaignLevels();
    void _UnlockTimeLevels();
    void _UnlockDifficultLevels();
    void UnlockTournamentLevels();
    void SetCurrentProgress();
    int GetCurrentCampaignProgress() const;
    int GetCurrentTimeProgress() const;
    int GetCurrentDifficultProgress() const;

  protected:
    void awake() override;
    void start() override;
    /// The back key goes back from the panel in front, as its back button does; on the main panel it
    /// asks whether to leave the game. The confirm key plays from the main panel and says yes to leaving.
    void lateUpdate() override;
    void onDestroy() override;

  private:
    void click();
    /// The timed interstitial of the menu's back buttons.
    void timedInterstitial();
    void refreshGrid(int& count, std::vector<Ref<ui::Image>>& locks, std::vector<Ref<ui::Text>>& numbers,
                     std::vector<Ref<ui::Image>>& images, std::vector<Ref<GameObject>>& circles);
    void moveUnlockButton(Ref<ui::RectTransform>& button, std::vector<Ref<ui::Image>>& locks, int count);
    void openGradedLevel(int level, int unlocked, std::string_view currentKey);
    void scheduleLoad();
};

/// Puts a scroll view back at its start (left, top) each time its object is shown.
class scrollpos : public Component {
    RR_COMPONENT(scrollpos)
  public:
    Ref<ui::ScrollRect> scrollRect;
    void ResetScrollViewPosition();

  protected:
    void onEnable() override { ResetScrollViewPosition(); }
};

/// Refreshes the garage's bike locks whenever the garage's panel is shown.
class onenablegarage : public Component {
    RR_COMPONENT(onenablegarage)

  protected:
    void onEnable() override;
};

/// The modes panel's locks: a mode opens once enough of the mode before it is unlocked, or early by a
/// rewarded ad; each mode button shows how many of its levels are open.
class modesLock : public Component {
    RR_COMPONENT(modesLock)
  public:
    static inline Published<modesLock> instance;
    Ref<GameObject> TimeLock, TournamentLock, StellOFBallLcok;
    Ref<ui::Text> ComapingnModeleveltext, timmeModeLevelText, Tournamnentleveltext, BallOFBALANCELEVELTEXT;

    void ModeLockCheck();
    void LevelTextDisplay();
    void unlockTime();
    void _unlockTime();
    void unlockTournament();
    void _unlockTournament();
    void unlocksteelball();
    void _unlocksteelball();

  protected:
    void awake() override;
    void onEnable() override;
    void onDestroy() override;
};

/// Hides the unlock-next-level offers of a mode whose levels are all open.
class levelhandler : public Component {
    RR_COMPONENT(levelhandler)
  public:
    void check();

  protected:
    void onEnable() override { check(); }
};

}  // namespace rr::game
