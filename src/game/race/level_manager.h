#pragma once
// The controller of the gameplay scene: picks the course for the stored mode and level, runs the
// countdown and the heads-up display, pause, failures with respawn, the clear with its rewards, and
// every way of leaving the scene.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/random.h"
#include "engine/core/statics.h"
#include "game/core/pref_keys.h"
#include "game/core/race_run.h"
#include "game/race/fail_reason.h"

namespace rr {
class Rigidbody;
class Animator;
class Camera;
}  // namespace rr
namespace rr::ui {
class Text;
class Image;
class Button;
class RectTransform;
}  // namespace rr::ui

namespace rr::game {

class BikeController;
class RiderIK;
class CameraFollowPrototype;

class LevelManager : public RaceRun {
    RR_COMPONENT(LevelManager)
public:
    LevelManager();
    static inline Published<LevelManager> instance;

    static constexpr std::string_view _COINS_PP = PrefKeys::_COINS_PP;
    static constexpr std::string_view _CURRENT_MODE_PP = PrefKeys::_CURRENT_MODE_PP;
    static constexpr std::string_view _TOURNAMENT_MODE_PP = PrefKeys::_TOURNAMENT_MODE_PP;
    static constexpr std::string_view _CAMPIAGN_CURRENT_LEVEL_PP = PrefKeys::_CAMPIAGN_CURRENT_LEVEL_PP;
    static constexpr std::string_view _TIME_CURRENT_LEVEL_PP = PrefKeys::_TIME_CURRENT_LEVEL_PP;
    static constexpr std::string_view _DIFFICULT_CURRENT_LEVEL_PP = PrefKeys::_DIFFICULT_CURRENT_LEVEL_PP;
    static constexpr std::string_view _FIRST_TIME_PP = keys::kFirstTime;
    static constexpr std::string_view _CURRENT_BIKE_PP = PrefKeys::_CURRENT_BIKE_PP;

    // Run state.
    int Current_Mode = 0;
    int cl = 0;
    float StartingDistance = 0;
    float currentDistance = 0;
    float timeLeft = 0;
    float timeTook = 0;
    float wheelieTime = 0;
    int failureCount = 0;
    /// Why the run last failed, for the failed screen.
    FailReason failReason = FailReason::None;
    int GameplayCoins = 0, score = 0;
    int LC_coins = 0;
    bool canFail = false, canClear = false, canStartTimer = false, StartCountdown = false;
    bool NoAutoAd = false, fail = false, freecar = false, rewardcar = false;
    Random rand;
    float Fade_Full = 1;
    float Fade_Empty = 0;

    // Courses.
    std::vector<Ref<GameObject>> Levels, LevelEndPoints, Difficult_Levels, DifficultLevelEndPoints;
    std::vector<float> Time_Levels_Time;
    // Panels.
    Ref<GameObject> GameplayPanel, PausePanel, ClearPanel, FailedPanel, StartingCountdownPanel, loadingPanel;
    Ref<GameObject> TapToContinueNext, TapToContinueHome, TapToContinueRestart, Canvas;
    // Level UI.
    Ref<ui::Text> CurrentLevelText, StopWatchText;
    Ref<GameObject> CurrentLevelRect, TournamentCondition;
    Ref<ui::Image> DistanceBar, BlackFade, MedalBarFillBar;
    std::vector<Ref<GameObject>> NextLevelButtons, Stars, FTUE_Panels;
    Ref<GameObject> skipbtn1, skipbtn2;
    /// The pause panel's "Controller disconnected" line, up while a pulled-out pad holds the ride.
    Ref<GameObject> ControllerNotice;
    Ref<ui::RectTransform> MedalBar, MedalBarSmall, RaceWinText, RaceLostText;
    Color TimerRedColor{1, 0.2f, 0.2f, 1}, TimerWhiteColor{1, 1, 1, 1};
    // Stunt UI, drawn by the gameplay HUD from the bike's meters.
    Ref<GameObject> AirTime, WheelieTime, frontFlip, backFlip;
    Ref<ui::Image> AirTime2, WheelieTime2;
    Ref<ui::Text> AirTimeCounter, WheelieTimeCounter;
    // Rider.
    Ref<GameObject> Character, BikeBody, HeadReset, CharactersHead, CharacterParent;
    std::vector<Ref<Rigidbody>> characterRigidBodies;
    Ref<Animator> characterAnimator;
    Ref<RiderIK> fullBodyBipedIKScript;
    // Bike.
    Ref<BikeController> bikeControllerScript;
    Ref<GameObject> bikebodyMain, EngineSound, StartFlames;
    Ref<Rigidbody> MainRigidBody;
    // Camera.
    Ref<Camera> MainCamera;
    Ref<GameObject> Main_Camera;
    Ref<CameraFollowPrototype> cameraFollowScript;
    // Difficult mode.
    Ref<GameObject> MetalBall, BallBalancer, SteelBall_Camera, BallSpawnPosition;
    Ref<Rigidbody> Steelball;
    // Misc.
    Ref<GameObject> RedFloodLight, GreenFloodLight, MidPoint, CoinsParticleSystem, CheckPointImage;
    Ref<GameObject> PressRacePanelLeft, PressRacePanelRight;
    // Rewards.
    Ref<ui::Button> doubleAward, GetDoubleRewardButton;
    Ref<ui::Text> RewardAmount, AirTimeAmount, WheelieAmount, FlipsAmount, GameplayCoinsText;
    Ref<ui::Text> doubleRewardPanelText, doubleRewardPanelText2;
    Ref<GameObject> DoubleRewardReceivedPanel, DoubleRewardReceivedPanel2, CarRewardParent, CarRewardPanel;
    Ref<GameObject> CarRewardPanelCamera, CarRewardPanelCanvas, FadeWhitecolor;
    std::vector<Ref<GameObject>> CarReward;
    /// The level-end screen's double-reward offer (0, 2, 3 or 4), written by that screen.
    int RewardValue = 0;

    // The run.
    void SetLevel();
    void StartGame();
    void _StartRace();
    void Pause();
    void Resume();
    void SetTimeScale();
    void LevelFailed() override;
    void LevelFailed(int ignored);
    void DetachCharacter();
    void AttachCharacter();
    void ResetHead();
    void ShowCheckPointAnimation();
    void LevelClear() override;
    void ShowMedalBar();
    // Leaving.
    void Restart();
    void Home();
    void Next();
    void TapToContinue_Next();
    void TapToContinue_Home();
    void TapToContinue_Restart();
    void QuickNext();
    void QuickPrevious();
    void LoadMidScene();
    // Rewards and unlocking.
    void GiveCoins(int amount);
    void GiveGameplayCoinsText(int amount);
    void Startcount(int amount);
    void _GiveLevelClearAward();
    void _UnlockNextLevel();
    void _IncreaseCurrentLevel();
    /// The stored current level of the mode being played ("CurrentLevel" and the like); 0 when the
    /// mode has none.
    int storedCurrentLevel() const;
    void GiveDoubleAward();
    void _GiveDoubleAward();
    void _Get2xPanelReward();
    void GiveCar(int bike);
    void GiveCarReward();
    void _GiveCarReward();
    void GiveCarRewardNO();
    void SkipLevel();
    void _SkipLevel();
    void OpenRateUsLink();

    // What the bike, the rider and the props ask of the run.
    bool crashCounts() const override { return canFail; }
    bool clearable() const override { return canClear; }
    void ballLost() override;
    void addWheelieTime(float seconds) override { wheelieTime += seconds; }
    void coinCollected(int amount) override;
    Transform* riddenBody() const override;

protected:
    void awake() override;
    void start() override;
    void lateUpdate() override;
    /// Another program took the window: the ride pauses (one of the game's own ads does not count).
    void onApplicationFocus(bool focused) override;
    void onDestroy() override;

private:
    void setRiderIK(bool on);
    Routine flushPrefsLater();
    Routine loadSceneAfterWaits(int buildIndex);
    Routine nextLevelRoutine();
    Routine skipRoutine();
    Routine countUp(int amount);
    float bikeZ() const;
    GameObject* finishPoint() const;
    void releaseControls();
    void setEnginePitch(float p);
    void fadeToRespawn();
    void tweenFieldOfView(float fov, float duration);
    void setStopWatch(float seconds, Color c, bool limit);
    void hideEndPanels();
    void closeCarRewardPanel();
    void readPauseControls();

    RunPhase pausedFrom_ = RunPhase::Countdown;
    bool waitingForPad_ = false;
    bool losingBall_ = false;  // a lost ball's failure counts as the ball's, not as a crash
};

}  // namespace rr::game
