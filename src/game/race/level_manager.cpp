/*
 * Runs one attempt at a course, from the countdown through riding, failure or finish to the load
 * of the next scene. SetLevel turns the stored mode and level into an active course, StartGame
 * opens the ride, and lateUpdate then drives the clocks, the progress bar and the pause controls.
 * The phase and the flags canFail, canClear and fail decide which step may act. Respawning is
 * handed to CheckpointManager after a fade. On the way out, routines wait, ask for ads and load a
 * scene; the level to play next travels in PlayerPrefs, where SetLevel reads it.
 */
#include "game/race/level_manager.h"

#include <fmt/format.h>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_tween.h"
#include "game/core/ad_requests.h"
#include "game/core/funnel.h"
#include "game/core/bike_controls.h"
#include "game/core/game_platform.h"
#include "game/core/game_settings.h"
#include "game/core/modes.h"
#include "game/core/palette.h"
#include "game/core/player_prefs.h"
#include "game/core/show.h"
#include "game/core/sound_manager.h"
#include "game/race/animation_manager.h"
#include "game/race/checkpoint_manager.h"
#include "game/race/ghost_manager.h"
#include "game/race/tournament_manager.h"
#include "game/riding/bike_controller.h"
#include "game/riding/rider_ik.h"
#include "game/world/camera_follow_prototype.h"

namespace rr::game {

RR_DESCRIBE(LevelManager, Component) {
    // The phase is offered through a getter alone, as the text phaseName gives, so it can be read
    // by name here but not set; changes to it go through setPhase.
    d.field("Current_Mode", &LevelManager::Current_Mode)
        .field("cl", &LevelManager::cl)
        .field("StartingDistance", &LevelManager::StartingDistance)
        .field("currentDistance", &LevelManager::currentDistance)
        .field("timeLeft", &LevelManager::timeLeft)
        .field("timeTook", &LevelManager::timeTook)
        .field("wheelieTime", &LevelManager::wheelieTime)
        .field("failureCount", &LevelManager::failureCount)
        .field("GameplayCoins", &LevelManager::GameplayCoins)
        .field("score", &LevelManager::score)
        .field("LC_coins", &LevelManager::LC_coins)
        .field("canFail", &LevelManager::canFail)
        .field("canClear", &LevelManager::canClear)
        .field("canStartTimer", &LevelManager::canStartTimer)
        .field("StartCountdown", &LevelManager::StartCountdown)
        .field("NoAutoAd", &LevelManager::NoAutoAd)
        .field("fail", &LevelManager::fail)
        .field("freecar", &LevelManager::freecar)
        .field("rewardcar", &LevelManager::rewardcar)
        .field("Fade_Full", &LevelManager::Fade_Full)
        .field("Fade_Empty", &LevelManager::Fade_Empty)
        .get("phase", [](const LevelManager& m) { return std::string(phaseName(m.phase())); });
    d.ref("Levels", &LevelManager::Levels)
        .ref("LevelEndPoints", &LevelManager::LevelEndPoints)
        .ref("Difficult_Levels", &LevelManager::Difficult_Levels)
        .ref("DifficultLevelEndPoints", &LevelManager::DifficultLevelEndPoints)
        .ref("GameplayPanel", &LevelManager::GameplayPanel)
        .ref("PausePanel", &LevelManager::PausePanel)
        .ref("ControllerNotice", &LevelManager::ControllerNotice)
        .ref("ClearPanel", &LevelManager::ClearPanel)
        .ref("FailedPanel", &LevelManager::FailedPanel)
        .ref("StartingCountdownPanel", &LevelManager::StartingCountdownPanel)
        .ref("loadingPanel", &LevelManager::loadingPanel)
        .ref("TapToContinueNext", &LevelManager::TapToContinueNext)
        .ref("TapToContinueHome", &LevelManager::TapToContinueHome)
        .ref("TapToContinueRestart", &LevelManager::TapToContinueRestart)
        .ref("Canvas", &LevelManager::Canvas)
        .ref("CurrentLevelText", &LevelManager::CurrentLevelText)
        .ref("StopWatchText", &LevelManager::StopWatchText)
        .ref("CurrentLevelRect", &LevelManager::CurrentLevelRect)
        .ref("TournamentCondition", &LevelManager::TournamentCondition)
        .ref("DistanceBar", &LevelManager::DistanceBar)
        .ref("BlackFade", &LevelManager::BlackFade)
        .ref("MedalBarFillBar", &LevelManager::MedalBarFillBar)
        .ref("NextLevelButtons", &LevelManager::NextLevelButtons)
        .ref("Stars", &LevelManager::Stars)
        .ref("FTUE_Panels", &LevelManager::FTUE_Panels)
        .ref("skipbtn1", &LevelManager::skipbtn1)
        .ref("skipbtn2", &LevelManager::skipbtn2)
        .ref("MedalBar", &LevelManager::MedalBar)
        .ref("MedalBarSmall", &LevelManager::MedalBarSmall)
        .ref("RaceWinText", &LevelManager::RaceWinText)
        .ref("RaceLostText", &LevelManager::RaceLostText)
        .ref("AirTime", &LevelManager::AirTime)
        .ref("WheelieTime", &LevelManager::WheelieTime)
        .ref("frontFlip", &LevelManager::frontFlip)
        .ref("backFlip", &LevelManager::backFlip)
        .ref("AirTime2", &LevelManager::AirTime2)
        .ref("WheelieTime2", &LevelManager::WheelieTime2)
        .ref("AirTimeCounter", &LevelManager::AirTimeCounter)
        .ref("WheelieTimeCounter", &LevelManager::WheelieTimeCounter)
        .ref("Character", &LevelManager::Character)
        .ref("BikeBody", &LevelManager::BikeBody)
        .ref("HeadReset", &LevelManager::HeadReset)
        .ref("CharactersHead", &LevelManager::CharactersHead)
        .ref("CharacterParent", &LevelManager::CharacterParent)
        .ref("characterRigidBodies", &LevelManager::characterRigidBodies)
        .ref("characterAnimator", &LevelManager::characterAnimator)
        .ref("bikeControllerScript", &LevelManager::bikeControllerScript)
        .ref("bikebodyMain", &LevelManager::bikebodyMain)
        .ref("EngineSound", &LevelManager::EngineSound)
        .ref("StartFlames", &LevelManager::StartFlames)
        .ref("MainRigidBody", &LevelManager::MainRigidBody)
        .ref("MainCamera", &LevelManager::MainCamera)
        .ref("Main_Camera", &LevelManager::Main_Camera)
        .ref("cameraFollowScript", &LevelManager::cameraFollowScript)
        .ref("MetalBall", &LevelManager::MetalBall)
        .ref("BallBalancer", &LevelManager::BallBalancer)
        .ref("SteelBall_Camera", &LevelManager::SteelBall_Camera)
        .ref("BallSpawnPosition", &LevelManager::BallSpawnPosition)
        .ref("Steelball", &LevelManager::Steelball)
        .ref("RedFloodLight", &LevelManager::RedFloodLight)
        .ref("GreenFloodLight", &LevelManager::GreenFloodLight)
        .ref("MidPoint", &LevelManager::MidPoint)
        .ref("CoinsParticleSystem", &LevelManager::CoinsParticleSystem)
        .ref("CheckPointImage", &LevelManager::CheckPointImage)
        .ref("PressRacePanelLeft", &LevelManager::PressRacePanelLeft)
        .ref("PressRacePanelRight", &LevelManager::PressRacePanelRight)
        .ref("doubleAward", &LevelManager::doubleAward)
        .ref("GetDoubleRewardButton", &LevelManager::GetDoubleRewardButton)
        .ref("RewardAmount", &LevelManager::RewardAmount)
        .ref("AirTimeAmount", &LevelManager::AirTimeAmount)
        .ref("WheelieAmount", &LevelManager::WheelieAmount)
        .ref("FlipsAmount", &LevelManager::FlipsAmount)
        .ref("GameplayCoinsText", &LevelManager::GameplayCoinsText)
        .ref("doubleRewardPanelText", &LevelManager::doubleRewardPanelText)
        .ref("doubleRewardPanelText2", &LevelManager::doubleRewardPanelText2)
        .ref("DoubleRewardReceivedPanel", &LevelManager::DoubleRewardReceivedPanel)
        .ref("DoubleRewardReceivedPanel2", &LevelManager::DoubleRewardReceivedPanel2)
        .ref("CarRewardParent", &LevelManager::CarRewardParent)
        .ref("CarRewardPanel", &LevelManager::CarRewardPanel)
        .ref("CarRewardPanelCamera", &LevelManager::CarRewardPanelCamera)
        .ref("CarRewardPanelCanvas", &LevelManager::CarRewardPanelCanvas)
        .ref("FadeWhitecolor", &LevelManager::FadeWhitecolor)
        .ref("CarReward", &LevelManager::CarReward);
    d.ref("fullBodyBipedIKScript", &LevelManager::fullBodyBipedIKScript);
    // LevelFailed is registered twice under one name. The casts choose the overloads: the one
    // without an argument is the crash path that detaches the rider, the one taking an int is the
    // lost ball.
    d.op("SetLevel", &LevelManager::SetLevel)
        .op("StartGame", &LevelManager::StartGame)
        .op("_StartRace", &LevelManager::_StartRace)
        .op("Pause", &LevelManager::Pause)
        .op("Resume", &LevelManager::Resume)
        .op("SetTimeScale", &LevelManager::SetTimeScale)
        .op("LevelFailed", static_cast<void (LevelManager::*)()>(&LevelManager::LevelFailed))
        .op("LevelFailed", static_cast<void (LevelManager::*)(int)>(&LevelManager::LevelFailed))
        .op("DetachCharacter", &LevelManager::DetachCharacter)
        .op("AttachCharacter", &LevelManager::AttachCharacter)
        .op("ResetHead", &LevelManager::ResetHead)
        .op("ShowCheckPointAnimation", &LevelManager::ShowCheckPointAnimation)
        .op("LevelClear", &LevelManager::LevelClear)
        .op("ShowMedalBar", &LevelManager::ShowMedalBar)
        .op("Restart", &LevelManager::Restart)
        .op("Home", &LevelManager::Home)
        .op("Next", &LevelManager::Next)
        .op("TapToContinue_Next", &LevelManager::TapToContinue_Next)
        .op("TapToContinue_Home", &LevelManager::TapToContinue_Home)
        .op("TapToContinue_Restart", &LevelManager::TapToContinue_Restart)
        .op("QuickNext", &LevelManager::QuickNext)
        .op("QuickPrevious", &LevelManager::QuickPrevious)
        .op("LoadMidScene", &LevelManager::LoadMidScene)
        .op("GiveCoins", &LevelManager::GiveCoins)
        .op("GiveGameplayCoinsText", &LevelManager::GiveGameplayCoinsText)
        .op("Startcount", &LevelManager::Startcount)
        .op("_GiveLevelClearAward", &LevelManager::_GiveLevelClearAward)
        .op("_UnlockNextLevel", &LevelManager::_UnlockNextLevel)
        .op("_IncreaseCurrentLevel", &LevelManager::_IncreaseCurrentLevel)
        .op("GiveDoubleAward", &LevelManager::GiveDoubleAward)
        .op("_GiveDoubleAward", &LevelManager::_GiveDoubleAward)
        .op("_Get2xPanelReward", &LevelManager::_Get2xPanelReward)
        .op("GiveCar", &LevelManager::GiveCar)
        .op("GiveCarReward", &LevelManager::GiveCarReward)
        .op("_GiveCarReward", &LevelManager::_GiveCarReward)
        .op("GiveCarRewardNO", &LevelManager::GiveCarRewardNO)
        .op("SkipLevel", &LevelManager::SkipLevel)
        .op("_SkipLevel", &LevelManager::_SkipLevel)
        .op("OpenRateUsLink", &LevelManager::OpenRateUsLink);
}

LevelManager::LevelManager() = default;

// Publishes this manager under two handles, instance and current. onDestroy has to withdraw both,
// so a handle added here needs its counterpart there.
void LevelManager::awake() {
    instance.set(this);
    current.set(this);
}

// Does nothing when no IK script is assigned, so the detach, attach and clear paths can call it
// without checking first.
void LevelManager::setRiderIK(bool on) {
    if (fullBodyBipedIKScript) fullBodyBipedIKScript->setEnabled(on);
}

void LevelManager::onDestroy() {
    instance.clearIf(this);
    current.clearIf(this);
}

namespace {

// Levels count from 1 and the lists from 0: in a list of 10, level 3 gives index 2, while 0 and 11
// give nullptr. The lower bound is tested before the cast to size_t, so a negative level never
// takes part in the unsigned comparison.
GameObject* element(const std::vector<Ref<GameObject>>& list, int level) {
    if (level < 1 || size_t(level) > list.size()) return nullptr;
    return list[size_t(level - 1)].get();
}

}  // namespace

// Started by start, so one Save two seconds into the scene covers the preference start writes and
// whatever else was set in the meantime.
Routine LevelManager::flushPrefsLater() {
    co_await waitSeconds(2);
    PlayerPrefs::Save();
}

// Puts the scene into its state before the ride: course chosen, panels and lights set, counters at
// zero. It ends in the Countdown phase, and the gameplay panel stays hidden until StartGame.
void LevelManager::start() {
    AdRequests* ads = adRequests();
    if (ads) ads->setTimeGameplay();
    PlayerPrefs::SetInt(_FIRST_TIME_PP, 0);
    startRoutine(flushPrefsLater());
    runtime().setTimeScale(kRideTimeScale);
    reportVersionCode(runtime(), "GamePlayStart");
    // Has to come before the rest of the setup: the level text and the test for the last course
    // below read cl and Current_Mode, which are filled in here.
    SetLevel();
    // Difficult mode switched the chase camera off for the ball camera; both run from here on.
    show(Main_Camera, true);
    // Together with canFail, set further down, this is the riding state of the two flags. While
    // both are up LevelClear refuses to run, so canFail has to be lowered before a finish can
    // count.
    canClear = true;
    if (BlackFade) ui::doFade(*BlackFade, Fade_Empty, 0.01f);
    show(Canvas, true);
    show(MidPoint, true);
    show(StartingCountdownPanel, true);
    show(CoinsParticleSystem, false);
    show(GameplayPanel, false);
    show(StartFlames, false);
    show(MedalBar, false);
    failureCount = 0;

    // The last courses of a list have nothing to skip to, whichever mode is being played.
    if (PlayerPrefs::GetInt(_CAMPIAGN_CURRENT_LEVEL_PP, 0) > 38 || PlayerPrefs::GetInt(_DIFFICULT_CURRENT_LEVEL_PP, 0) >= 20 ||
        PlayerPrefs::GetInt(_TIME_CURRENT_LEVEL_PP, 0) > 38) {
        show(skipbtn1, false);
        show(skipbtn2, false);
    }
    if (CurrentLevelText) CurrentLevelText->text = fmt::format("Level : {}", cl);
    canFail = true;
    if (ads) {
        ads->ShowSmallBanner(2);
        ads->HideLargeBanner();
    }

    // Above zero means a tournament is being played. This is a separate setting from Current_Mode,
    // so a tournament can run on the courses of the classic, time or difficult mode.
    int tournament = PlayerPrefs::GetInt(_TOURNAMENT_MODE_PP, 0);
    // cl counts from 1, so with 40 courses the last one is cl == 40. A tournament hides the
    // next-level buttons on every course of these three modes; in other modes the flag stays false
    // and the buttons are left alone.
    bool lastLevel = false;
    if (Current_Mode == mode::kClassic || Current_Mode == mode::kTime)
        lastLevel = size_t(cl) == Levels.size() || tournament > 0;
    else if (Current_Mode == mode::kDifficult)
        lastLevel = size_t(cl) == Difficult_Levels.size() || tournament > 0;
    if (lastLevel)
        for (auto& b : NextLevelButtons) show(b, false);
    for (auto& s : Stars) show(s, false);
    show(RedFloodLight, true);
    show(GreenFloodLight, false);
    show(CurrentLevelRect, tournament <= 0);
    show(TournamentCondition, tournament > 0);
    for (auto& p : FTUE_Panels) show(p, false);
    // Devices reporting 4096 MB or less are held to 30 frames a second; 4097 MB and up aim for
    // 144.
    runtime().device().targetFrameRate = runtime().device().memoryMb <= 4096 ? 30 : 144;
    // Until StartGame moves the phase on to Riding, neither the pause controls nor a loss of focus
    // will pause the game.
    setPhase(RunPhase::Countdown);
}

// The ridden body: the rig's root object stays where the bike was spawned.
float LevelManager::bikeZ() const {
    // The rigidbody is the first choice and the body object the fallback. With neither assigned
    // the result is 0, so distances are then measured from the world origin.
    if (MainRigidBody) return MainRigidBody->transform().position().z;
    if (bikebodyMain) return bikebodyMain->transform().position().z;
    return 0;
}

GameObject* LevelManager::finishPoint() const {
    // Time mode shares the classic courses and therefore their finish points. The other modes give
    // nullptr, as does a level outside its list, and callers then leave the distance values
    // untouched.
    switch (Current_Mode) {
        case mode::kClassic:
        case mode::kTime: return element(LevelEndPoints, cl);
        case mode::kDifficult: return element(DifficultLevelEndPoints, cl);
        default: return nullptr;
    }
}

// Hides every course and all the ball equipment first, then switches on what the stored mode and
// level call for, so nothing left active in the scene can overlap the chosen course.
void LevelManager::SetLevel() {
    Current_Mode = PlayerPrefs::GetInt(_CURRENT_MODE_PP, 1);
    for (auto& l : Levels) show(l, false);
    for (auto& l : Difficult_Levels) show(l, false);
    show(MetalBall, false);
    show(BallBalancer, false);
    show(SteelBall_Camera, false);

    // A stored level without a course (the development buttons can store one) leaves the scene empty
    // rather than reading past the list.
    auto activate = [this](const std::vector<Ref<GameObject>>& list) {
        // cl must already hold the new level when this runs, because both element and finishPoint
        // look it up. StartingDistance is taken once, with the bike still at its start, and is the
        // full length that lateUpdate measures progress against.
        if (GameObject* course = element(list, cl)) course->setActive(true);
        if (GameObject* finish = finishPoint()) StartingDistance = finish->transform().position().z - bikeZ();
    };
    switch (Current_Mode) {
        case mode::kClassic:
            cl = PlayerPrefs::GetInt(_CAMPIAGN_CURRENT_LEVEL_PP, 1);
            activate(Levels);
            break;
        case mode::kTime:
            cl = PlayerPrefs::GetInt(_TIME_CURRENT_LEVEL_PP, 1);
            activate(Levels);
            // StartCountdown makes lateUpdate count timeLeft down and fail the run at zero.
            // canStartTimer is separate: it governs timeTook and the stopwatch text.
            StartCountdown = true;
            // Limits are stored by level from index 0, so level 7 takes entry 6. A level beyond
            // the table keeps the timeLeft it already had.
            if (cl >= 1 && size_t(cl) <= Time_Levels_Time.size()) timeLeft = Time_Levels_Time[size_t(cl - 1)];
            break;
        // No course is switched on here, and cl and StartingDistance keep their earlier values.
        case mode::kTournament: break;
        case mode::kDifficult:
            cl = PlayerPrefs::GetInt(_DIFFICULT_CURRENT_LEVEL_PP, 1);
            activate(Difficult_Levels);
            // The steel ball, its balancer and its camera belong to difficult mode outside
            // tournaments; a tournament on the same courses is ridden without them.
            if (PlayerPrefs::GetInt(_TOURNAMENT_MODE_PP, 0) == 0) {
                show(MetalBall, true);
                show(BallBalancer, true);
                show(SteelBall_Camera, true);
                show(Main_Camera, false);
            }
            break;
        default: break;
    }
    reportLevelProgress(runtime(), true, Current_Mode, cl);
}

// Ends the countdown: shows the riding panel, turns the lights from red to green and lets the
// stopwatch run. The phase is Riding before _StartRace sets the ghosts and rivals off.
void LevelManager::StartGame() {
    // The bike can be ridden into a crash before the countdown ends; a run that ended so stays on its
    // failed panel instead of starting under it.
    if (fail) return;
    show(GameplayPanel, true);
    show(StartFlames, true);
    canStartTimer = true;
    show(RedFloodLight, false);
    show(GreenFloodLight, true);
    setPhase(RunPhase::Riding);
    _StartRace();
}

void LevelManager::_StartRace() {
    // Level 5 of every mode is raced against the scene's opponent ghost.
    if (cl == 5)
        if (GhostManager* ghost = GhostManager::instance.get()) ghost->playing = true;
    // Called whenever a tournament manager is present, without looking at the mode, so telling a
    // tournament from an ordinary ride is left to StartRace.
    if (TournamentManager* t = TournamentManager::instance.get()) t->StartRace();
}

// Lets go of throttle, brake and both tilts. Pause and the time-up branch call it as they hide the
// gameplay panel, so that an input held at that moment does not stay on in the bike controller.
void LevelManager::releaseControls() {
    if (!bikeControllerScript) return;
    bikeControllerScript->Race(false);
    bikeControllerScript->Brake(false);
    bikeControllerScript->TiltFront(false);
    bikeControllerScript->TiltBack(false);
}

// Freezes the ride in two ways, by a time scale of 0 and by making the bike and ball bodies
// kinematic. Resume has to undo both, along with the panels, the sounds and NoAutoAd.
void LevelManager::Pause() {
    releaseControls();
    NoAutoAd = true;
    // A second Pause while already paused must not overwrite the phase to return to; otherwise
    // Resume would restore Paused and the ride could not go on.
    if (phase() != RunPhase::Paused) pausedFrom_ = phase();
    setPhase(RunPhase::Paused);
    show(PausePanel, true);
    show(GameplayPanel, false);
    // The next line sets the time scale to 0, so this fade has to ignore it or it would never
    // finish and a half-black screen would stay over the pause panel.
    if (BlackFade) ui::doFade(*BlackFade, Fade_Empty, 0.001f).setIgnoreTimeScale();
    runtime().setTimeScale(0);
    if (MainRigidBody) MainRigidBody->setIsKinematic(true);
    if (Steelball) Steelball->setIsKinematic(true);
    if (SoundManager* s = SoundManager::instance.get()) {
        for (auto& src : s->allaudioSources) show(src, false);
        if (s->Music && s->Music->activeSelf()) s->Music->setActive(false);
    }
    if (AdRequests* ads = adRequests()) ads->showInterstitialAd_WithTimer(2);
    reportVersionCode(runtime(), "Pause");
}

// Only the phase depends on having been paused. The panels, bodies, time scale and sounds are set
// to their riding state on every call.
void LevelManager::Resume() {
    if (phase() == RunPhase::Paused) setPhase(pausedFrom_);
    waitingForPad_ = false;
    show(ControllerNotice, false);
    show(PausePanel, false);
    show(GameplayPanel, true);
    NoAutoAd = false;
    if (MainRigidBody) MainRigidBody->setIsKinematic(false);
    if (Steelball) Steelball->setIsKinematic(false);
    runtime().setTimeScale(kRideTimeScale);
    // Pause switched the sources off whatever the settings were, so they come back through the
    // stored sound and music choices; a player who had muted them stays muted. A missing setting
    // counts as on.
    if (SoundManager* s = SoundManager::instance.get()) {
        s->SetSound(PlayerPrefs::GetInt(SoundManager::_SOUND_PP, 1));
        s->SetMusic(PlayerPrefs::GetInt(SoundManager::_MUSIC_PP, 1));
    }
    if (AdRequests* ads = adRequests()) {
        ads->ShowSmallBanner(2);
        ads->HideLargeBanner();
    }
}

void LevelManager::SetTimeScale() { runtime().setTimeScale(kRideTimeScale); }

void LevelManager::setEnginePitch(float p) {
    if (bikeControllerScript && bikeControllerScript->engineSound) bikeControllerScript->engineSound->setPitch(p);
}

// Darkens the screen over one second and respawns when it is full, so the jump back is hidden.
// Without a fade image the respawn happens at once, inside this call. The manager is looked up
// when the fade ends instead of being held through it.
void LevelManager::fadeToRespawn() {
    if (!BlackFade) {
        if (CheckpointManager* cm = CheckpointManager::instance.get()) cm->Respawn();
        return;
    }
    ui::doFade(*BlackFade, Fade_Full, 1).onComplete([] {
        if (CheckpointManager* cm = CheckpointManager::instance.get()) cm->Respawn();
    });
}

// The crash path. It raises fail, which keeps StartGame from opening the ride, and turns the rider
// loose in every case. A respawn follows only while failureCount is below 5: at 4 the fade starts,
// at 5 the method stops with both flags down and the phase unchanged.
void LevelManager::LevelFailed() {
    failReason = losingBall_ ? FailReason::BallLost : FailReason::Crash;
    show(GameplayPanel, false);
    NoAutoAd = true;
    fail = true;
    // Puts the normal riding speed back, so that the fall and the fade do not run at whatever time
    // scale was in force at the crash.
    runtime().setTimeScale(kRideTimeScale);
    DetachCharacter();
    canFail = canClear = false;
    if (failureCount >= 5) return;
    // The phase is set before the fade because fadeToRespawn may respawn immediately, and setting
    // it afterwards would overwrite what the respawn does to it.
    setPhase(RunPhase::Respawning);
    fadeToRespawn();
    setEnginePitch(0.5f);
}

// The steel ball's failure: the checkpoint manager's count that follows decides whether this run is over.
void LevelManager::LevelFailed(int) {
    // The argument is not used; it only selects this overload. Unlike the crash path, this one
    // leaves fail alone and the rider attached to the bike.
    failReason = FailReason::BallLost;
    NoAutoAd = true;
    if (failureCount >= 5) return;
    show(GameplayPanel, false);
    canFail = canClear = false;
    // Counts 0 to 3 fade into a respawn. At 4 none is started here, and only the engine pitch and
    // the failed animations follow; from 5 on the method has already returned above.
    if (failureCount <= 3) {
        setPhase(RunPhase::Respawning);
        fadeToRespawn();
    }
    setEnginePitch(0.5f);
    if (AnimationManager::instance) AnimationManager::instance->ShowLevelFailedAnimations();
}

void LevelManager::tweenFieldOfView(float fov, float duration) {
    if (MainCamera) doFieldOfView(*MainCamera, fov, duration);
}

// Turns the rider into a loose ragdoll. IK and the animator go off before the bodies stop being
// kinematic, so that nothing else poses the limbs while physics moves them. The camera narrows to
// 45 degrees and follows the rider instead of the bike.
void LevelManager::DetachCharacter() {
    setRiderIK(false);
    if (characterAnimator) characterAnimator->setEnabled(false);
    if (bikeControllerScript) {
        bikeControllerScript->setEnabled(false);
        PlayerControls& controls = runtime().service<PlayerControls>();
        // The bike controller has just been disabled, so a lean still held is released here and
        // does not act on the bike when AttachCharacter enables the controller again.
        controls.holdLeanBack(false);
        controls.holdLeanForward(false);
    }
    tweenFieldOfView(45, 0.5f);
    if (cameraFollowScript) cameraFollowScript->target = Character;
    for (auto& rb : characterRigidBodies)
        if (rb) rb->setIsKinematic(false);
}

// The reverse of DetachCharacter: animation, IK and bike control return, the view widens to 65
// degrees and the camera follows the bike again. It does not move the rider, so the limbs are only
// handed back to the animator and IK.
void LevelManager::AttachCharacter() {
    if (characterAnimator) characterAnimator->setEnabled(true);
    setRiderIK(true);
    if (bikeControllerScript) bikeControllerScript->setEnabled(true);
    tweenFieldOfView(65, 1);
    if (cameraFollowScript) cameraFollowScript->target = BikeBody;
    for (auto& rb : characterRigidBodies)
        if (rb) rb->setIsKinematic(true);
}

// Copies a local position, so the head and its marker need the same parent frame for the head to
// land on the marker. The rotation is left as it is.
void LevelManager::ResetHead() {
    if (CharactersHead && HeadReset) CharactersHead->transform().setLocalPosition(HeadReset->transform().localPosition());
}

// The flag stays up through both calls. If FailureTriggered leads to the LevelFailed without an
// argument, that one then records BallLost as the reason instead of Crash. It is lowered at the
// end so that a later fall counts as a crash again.
void LevelManager::ballLost() {
    losingBall_ = true;
    LevelFailed(0);
    if (CheckpointManager* cm = CheckpointManager::instance.get()) cm->FailureTriggered();
    losingBall_ = false;
}

void LevelManager::coinCollected(int amount) {
    replay(CoinsParticleSystem);
    GiveGameplayCoinsText(amount);
}

// Null when no BikeBody is assigned, so callers must check. The pointer belongs to the bike's
// object and should not be kept beyond its life.
Transform* LevelManager::riddenBody() const { return BikeBody ? &BikeBody->transform() : nullptr; }

void LevelManager::ShowCheckPointAnimation() {
    replay(CheckPointImage);
}

// Acts once per finish: it needs canClear up and canFail down, and lowers canClear itself, so a
// second call returns at the guard. A failure lowers both flags, so a bike that rolls over the
// line after a crash does not win.
void LevelManager::LevelClear() {
    if (!canClear || canFail) return;
    if (doubleAward) doubleAward->interactable = true;
    NoAutoAd = true;
    ShowMedalBar();

    canClear = false;
    setPhase(RunPhase::Cleared);
    // Stops the time limit; without this a time-mode run could still run out and fail behind the
    // clear screen.
    StartCountdown = false;
    runtime().service<PlayerControls>().holdThrottle(false);
    canFail = false;
    setRiderIK(false);
    show(EngineSound, false);
    show(GameplayPanel, false);
    if (characterAnimator) characterAnimator->setBool("won", true);

    if (cameraFollowScript) cameraFollowScript->tweenOffset(Vec3{16, 5, 15}, 1);
    if (CharacterParent) doLocalMove(CharacterParent->transform(), Vec3{0, 0.246f, 0.309f}, 1);
    // In a tournament the stopwatch keeps running: the rivals still to come are timed by it.
    TournamentManager* tournament = TournamentManager::instance.get();
    // Only a ride outside a tournament opens the next level and stops the stopwatch here.
    if (!tournament || tournament->isTorunamentMode == 0) {
        _UnlockNextLevel();
        canStartTimer = false;
    }
    tweenFieldOfView(60, 3.5f);
    _GiveLevelClearAward();

    setEnginePitch(0.5f);
    if (bikeControllerScript) bikeControllerScript->setEnabled(false);
    // With the controller off, the bike is brought to rest by drag that climbs from its present
    // value to 20 within a second, instead of stopping dead.
    if (MainRigidBody) {
        Rigidbody* rb = MainRigidBody.get();
        runtime().tweens().to<float>(
            rb, &rb->drag, [rb] { return rb->drag; }, [rb](const float& v) { rb->drag = v; }, 20.f, 1);
        rb->setConstraints(RigidbodyConstraints::None);
    }
    PlayerPrefs::SetInt(_FIRST_TIME_PP, 0);
    playSound(SoundEffect::LevelClear);
}

// Plays the medal strip as a chain: the background fades in for 0.5 s, the small bar and both
// texts slide in together for 0.5 s, then the gauge fills for 1 s. Missing pieces are left out.
// The medal sound hangs on the end of the RaceLostText slide, so without that text it does not
// play.
void LevelManager::ShowMedalBar() {
    float r = rand.range(0.f, 1.f);
    show(MedalBar, true);
    auto seq = runtime().tweens().sequence(this);
    if (MedalBar)
        if (auto* img = MedalBar->gameObject().getComponent<ui::Image>()) seq.append(ui::doFade(*img, 0.25f, 0.5f));
    if (MedalBarSmall) seq.append(ui::doAnchorPos(*MedalBarSmall, Vec2{0, 0}, 0.5f));
    if (RaceWinText) seq.join(ui::doAnchorPos(*RaceWinText, Vec2{0, 0}, 0.5f).setEase(Ease::OutBack));
    if (RaceLostText)
        seq.join(ui::doAnchorPos(*RaceLostText, Vec2{0, 0}, 0.5f).setEase(Ease::OutBack).onComplete([] {
            playSound(SoundEffect::MedalBar);
        }));
    // The fill is random and not a measure of the ride: r from 0 to 1 gives 0.8 to 1.0, for
    // example r = 0.5 gives (1 + 8) / 10 = 0.9.
    if (MedalBarFillBar) seq.append(ui::doFillAmount(*MedalBarFillBar, (2 * r + 8) / 10, 1));
    // A tournament's verdict comes from its result board: the clear screen is the tournament's to show,
    // and only to a rider who qualified.
    if (TournamentManager* t = TournamentManager::instance.get(); t && t->isTorunamentMode != 0) return;
    // The strip takes 2 s, so the clear screen follows about a second after it has filled. This
    // delay ignores the time scale.
    runtime().tweens().delayedCall(
        this, 3,
        [] {
            if (AnimationManager::instance) AnimationManager::instance->ShowLevelClearAnimation();
        },
        /*ignoreTimeScale=*/true);
}

// Takes at most one action a frame. Both states are read before anything acts, so a single press
// cannot pause and resume at once. Each needs its phase and its visible panel, and a press is
// taken only in the branch that uses it.
void LevelManager::readPauseControls() {
    const Gamepad& pad = runtime().service<Gamepad>();
    PlayerControls& controls = runtime().service<PlayerControls>();
    const bool riding = phase() == RunPhase::Riding && GameplayPanel && GameplayPanel->activeSelf();
    const bool paused = phase() == RunPhase::Paused && PausePanel && PausePanel->activeSelf();
    // Losing one pad pauses only if no other is connected. waitingForPad_ is set after Pause and
    // marks this kind of pause: a pad that arrives then resumes the ride, while a pause the player
    // chose is not ended by plugging one in.
    if (riding && pad.lostThisFrame() && pad.connected() == 0) {
        Pause();
        waitingForPad_ = true;
        show(ControllerNotice, true);
    } else if (paused && waitingForPad_ && pad.arrivedThisFrame()) {
        Resume();
    } else if (riding && controls.take(Action::Pause)) {
        Pause();
    } else if (paused && (controls.take(Action::Pause) || controls.take(Action::Back) || controls.take(Action::Confirm))) {
        Resume();
    }
}

void LevelManager::onApplicationFocus(bool focused) {
    // An ad can take the focus by itself, so losing it then does not open the pause panel. Outside
    // Riding there is nothing to pause.
    if (!focused && phase() == RunPhase::Riding && !GamePlatform::current().adShowing()) Pause();
}

void LevelManager::lateUpdate() {
    readPauseControls();
    const float dt = float(runtime().time().deltaTime);
    // The flags limit the bar to a run still in progress, and the zero test avoids a division by
    // zero when no finish was found.
    if (canFail && canClear && StartingDistance != 0)
        if (GameObject* finish = finishPoint()) {
            // Progress is the covered share of the starting distance along z. With 480 at the
            // start and 120 left it is 1 - 120 / 480 = 0.75; behind the start it is negative and
            // past the finish above 1.
            currentDistance = 1 - (finish->transform().position().z - bikeZ()) / StartingDistance;
            if (DistanceBar) DistanceBar->setFillAmount(currentDistance);
        }

    if (StartCountdown) {
        timeLeft -= dt;
        if (timeLeft <= 0) {
            // Out of time: the run ends here, without a respawn.
            failReason = FailReason::TimeUp;
            setPhase(RunPhase::Failed);
            releaseControls();
            show(FailedPanel, true);
            show(bikebodyMain, false);
            show(GameplayPanel, false);
            if (BlackFade) ui::doFade(*BlackFade, Fade_Empty, 1);
            // Ends the countdown branch, so the time-up steps run once and not on every following
            // frame.
            StartCountdown = false;
        }
        if (canStartTimer) {
            timeTook += dt;
            setStopWatch(timeLeft, TimerRedColor, true);
        }
    } else if (canStartTimer) {
        timeTook += dt;
        setStopWatch(timeTook, TimerWhiteColor, false);
    }
}

void LevelManager::setStopWatch(float seconds, Color c, bool limit) {
    if (!StopWatchText) return;
    // The colour-blind HUD says in words that the clock is a limit running out, in a colour it can tell.
    const bool safe = limit && runtime().service<GameSettings>().values().colorBlindHud;
    // The cast drops the fraction: 12.9 shows as 12, and a limit that has just passed zero, such
    // as -0.01, shows as 0 without a minus sign.
    StopWatchText->text = std::to_string(int(seconds)) + (safe ? " LEFT" : "");
    StopWatchText->color = safe ? palette::kSafeWarning : c;
}

// ---- leaving the scene

void LevelManager::hideEndPanels() {
    show(PausePanel, false);
    show(GameplayPanel, false);
    show(ClearPanel, false);
    show(FailedPanel, false);
}

// Loads the scene after 7 seconds of waiting, with the interstitial asked for after the first 3.
// The ads service is looked up again after the wait instead of being kept across it, since it may
// be absent.
Routine LevelManager::loadSceneAfterWaits(int buildIndex) {
    show(loadingPanel, true);
    show(ClearPanel, false);
    show(PausePanel, false);
    show(FailedPanel, false);
    if (AdRequests* ads = adRequests()) ads->ShowLargeBanner(2);
    co_await waitSeconds(3);
    if (AdRequests* ads = adRequests()) ads->showInterstitialAd(4, 0);
    co_await waitSeconds(4);
    runtime().scenes().loadScene(buildIndex);
}

// The stored level must be advanced before this starts, as Next and TapToContinue_Next do: it is
// read after the wait, and the loaded scene picks its course from the preferences.
Routine LevelManager::nextLevelRoutine() {
    runtime().setTimeScale(kMenuTimeScale);
    show(loadingPanel, true);
    if (AdRequests* ads = adRequests()) ads->ShowLargeBanner(2);
    co_await waitSeconds(3);
    // The ads controller's next-level transition loads the next scene after its own wait; a scene
    // without one loads it here.
    AdRequests* ads = adRequests();
    // A mode without a stored level key has no level number to hand to the ads controller, so it
    // takes the direct load even when ads are present.
    if (ads && !mode::currentLevelKey(Current_Mode).empty()) ads->showInterstitialAd(3, storedCurrentLevel());
    else runtime().scenes().loadScene(scene::kGameplay);
}

void LevelManager::Restart() {
    // The pause panel can lead here with the time scale still at 0, so it is replaced before the
    // routine with its waits is started.
    runtime().setTimeScale(kMenuTimeScale);
    hideEndPanels();
    show(loadingPanel, true);
    GiveCoins(400);
    startRoutine(loadSceneAfterWaits(scene::kGameplay));
    reportVersionCode(runtime(), "Restart");
}

void LevelManager::Home() {
    runtime().setTimeScale(kMenuTimeScale);
    hideEndPanels();
    GiveCoins(400);
    startRoutine(loadSceneAfterWaits(scene::kMenu));
}

void LevelManager::TapToContinue_Restart() {
    show(TapToContinueRestart, false);
    hideEndPanels();
    show(loadingPanel, true);
    startRoutine(loadSceneAfterWaits(scene::kGameplay));
    GiveCoins(400);
}

void LevelManager::TapToContinue_Home() {
    show(TapToContinueHome, false);
    hideEndPanels();
    GiveCoins(400);
    startRoutine(loadSceneAfterWaits(scene::kMenu));
}

// Unlike TapToContinue_Next, this passes no coins to GiveCoins; otherwise both advance the level
// and start the same routine.
void LevelManager::Next() {
    show(ClearPanel, false);
    _IncreaseCurrentLevel();
    startRoutine(nextLevelRoutine());
}

void LevelManager::TapToContinue_Next() {
    show(TapToContinueNext, false);
    show(PausePanel, false);
    GiveCoins(400);
    show(ClearPanel, false);
    _IncreaseCurrentLevel();
    startRoutine(nextLevelRoutine());
}

// Skips the loading panel, the waits and the ads. The level is unlocked before it becomes the
// current one, and both steps come before the load because the new scene reads the stored level.
void LevelManager::QuickNext() {
    _UnlockNextLevel();
    _IncreaseCurrentLevel();
    runtime().scenes().loadScene(scene::kGameplay);
}

void LevelManager::QuickPrevious() {
    // There is no lower limit: from level 1 this stores 0, for which element finds no course. In a
    // mode other than these three nothing is stored and the scene simply reloads.
    cl -= 1;
    if (Current_Mode == mode::kClassic || Current_Mode == mode::kTime || Current_Mode == mode::kDifficult)
        PlayerPrefs::SetInt(mode::currentLevelKey(Current_Mode), cl);
    runtime().scenes().loadScene(scene::kGameplay);
}

void LevelManager::LoadMidScene() { runtime().scenes().loadScene(scene::kLoading); }

}  // namespace rr::game
