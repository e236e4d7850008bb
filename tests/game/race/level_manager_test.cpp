/*
 * Takes the level manager through a whole run: the start from stored progress, the countdown,
 * riding, pausing, running out of time and clearing. Tests write the stored values first, because
 * begin() sets the scene up from them, and then call StartGame() to leave the countdown. The waits
 * are in real seconds while the ride runs at a time scale of 1.2, so one second of waiting moves
 * the race clocks by 1.2. Results are read from the phase, the flags, the stored values and which
 * scene objects are active.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/core/game_settings.h"
#include "game/core/modes.h"
#include "game/core/palette.h"
#include "platform/ads/ad_screen.h"
#include "game/core/sound_manager.h"
#include "race_fixture.h"

namespace rr::game::test {
namespace {

// The rows are filled by position, so the order of the fields matters: the current mode, the
// stored level of each mode, the tournament flag, then whether both skip buttons and both
// next-level buttons should show.
struct StartCase {
    const char* name;
    int mode, classic, time, difficult, tournament;
    bool skipShown, nextShown;
};

// The skip buttons read every mode's stored level; the next-level buttons only the current mode's list.
TEST(LevelManagerStart, SkipAndNextButtonsFollowTheStoredLevels) {
    // The rows sit on the limits. Skipping ends at level 39 in classic or time and at 20 in
    // difficult, even when that level belongs to another mode: time 39 hides the skip buttons
    // during classic 5. The next-level buttons go only at the current mode's last level, 40 or 20,
    // or when the tournament flag is set, so classic 39 loses the one pair and keeps the other.
    const StartCase cases[] = {
        {"classic 38", mode::kClassic, 38, 0, 0, 0, true, true},
        {"classic 39", mode::kClassic, 39, 0, 0, 0, false, true},
        {"classic 40 is the last", mode::kClassic, 40, 0, 0, 0, false, false},
        {"time 39 while in classic", mode::kClassic, 5, 39, 0, 0, false, true},
        {"time 40 is the last", mode::kTime, 0, 40, 0, 0, false, false},
        {"difficult 19", mode::kDifficult, 0, 0, 19, 0, true, true},
        {"difficult 20 while in time", mode::kTime, 0, 3, 20, 0, false, true},
        {"difficult 20 is the last", mode::kDifficult, 0, 0, 20, 0, false, false},
        {"tournament flag in classic", mode::kClassic, 3, 0, 0, 1, true, false},
        {"tournament flag in difficult", mode::kDifficult, 0, 0, 3, 1, true, false},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaceScene s;
        s.setPrefs({{"CurrentMode", c.mode},
                    {"CurrentLevel", c.classic},
                    {"TimeCurrentLevel", c.time},
                    {"DifficultCurrentLevel", c.difficult},
                    {"TournamentMode", c.tournament}});
        s.begin();
        EXPECT_EQ(s.active("skipbtn1"), c.skipShown);
        EXPECT_EQ(s.active("skipbtn2"), c.skipShown);
        EXPECT_EQ(s.active("NextLevelButtons1"), c.nextShown);
        EXPECT_EQ(s.active("NextLevelButtons2"), c.nextShown);
        EXPECT_EQ(s.active("TournamentCondition"), c.tournament > 0);
        EXPECT_EQ(s.active("CurrentLevelRect"), c.tournament <= 0);
    }
}

TEST(LevelManagerStart, SetsUpTheStoredCourseAndTheCountdownPhase) {
    RaceScene s;
    s.setPrefs({{"CurrentMode", mode::kClassic}, {"CurrentLevel", 7}});
    // The bike has to stand at z = 20 before begin(), which measures the starting distance of 80
    // from there.
    s.bikeBody->transform().setPosition({0, 0, 20});
    s.begin();
    EXPECT_EQ(s.lm->cl, 7);
    EXPECT_EQ(s.text("CurrentLevelText"), "Level : 7");
    EXPECT_TRUE(s.active("Levels7"));
    EXPECT_FALSE(s.active("Levels6"));
    EXPECT_FLOAT_EQ(s.lm->StartingDistance, 80);
    EXPECT_TRUE(s.lm->canFail && s.lm->canClear);
    EXPECT_FALSE(s.lm->canStartTimer);
    EXPECT_DOUBLE_EQ(s.rt.time().timeScale, 1.2);
    EXPECT_TRUE(s.active("StartingCountdownPanel"));
    EXPECT_FALSE(s.active("GameplayPanel"));
    EXPECT_TRUE(s.active("RedFloodLight"));
    EXPECT_FALSE(s.active("Stars1"));
    // The fallback of -1 tells a stored 0 from a value that was never written.
    EXPECT_EQ(s.prefs("_FirstTime", -1), 0);

    s.lm->StartGame();
    EXPECT_TRUE(s.active("GameplayPanel"));
    EXPECT_TRUE(s.active("GreenFloodLight"));
    EXPECT_FALSE(s.active("RedFloodLight"));
    // From 20 to 60 is 40 of the 80 units, so the bar must stand at one half.
    s.bikeBody->setPosition({0, 0, 60});
    s.seconds(3);
    EXPECT_NEAR(s.lm->currentDistance, 0.5f, 1e-4f);
    EXPECT_NEAR(s.obj("DistanceBar").getComponent<ui::Image>()->fillAmount(), 0.5f, 1e-4f);
    EXPECT_EQ(s.text("StopWatchText"), "3") << "3 s of real time is 3.6 s of scaled time, truncated";
    EXPECT_EQ(s.obj("StopWatchText").getComponent<ui::Text>()->color, s.lm->TimerWhiteColor);
}

// On the real rig the bike's root object stays at the spawn point while its main body rides on.
TEST(LevelManagerStart, TheDistanceBarFollowsTheRiddenBodyNotTheRigsRoot) {
    RaceScene s;
    s.setPrefs({{"CurrentMode", mode::kTime}, {"TimeCurrentLevel", 7}});
    s.bikeBody->transform().setPosition({0, 0, 20});
    GameObject* root = nullptr;
    s.rt.batch([&] { root = &s.rt.createObject("SpawnPoint"); });
    root->transform().setPosition({0, 0, 20});
    // The root takes the reference over before begin(), as on the real rig, while the ridden body
    // remains a separate object.
    s.lm->bikebodyMain = root;
    s.begin();
    s.lm->StartGame();
    // Only the body moves. A bar that followed the root, still at z = 20, would stay at its
    // starting value instead of reaching 40 / 80 = 0.5.
    s.bikeBody->setPosition({0, 0, 60});
    s.seconds(1);
    EXPECT_NEAR(s.lm->currentDistance, 0.5f, 1e-4f);
}

// Difficult mode has its own set of levels and brings in the metal ball. Its camera is added to
// the chase camera and does not replace it, so both must be active.
TEST(LevelManagerStart, DifficultModeRunsTheBallCameraBesideTheChaseCamera) {
    RaceScene s;
    s.setPrefs({{"CurrentMode", mode::kDifficult}, {"DifficultCurrentLevel", 4}});
    s.begin();
    EXPECT_TRUE(s.active("Difficult_Levels4"));
    EXPECT_TRUE(s.active("MetalBall"));
    EXPECT_TRUE(s.active("SteelBall_Camera"));
    EXPECT_TRUE(s.active("Main_Camera"));
}

TEST(LevelManagerPause, FreezesTheClocksAndBodiesAndResumesAtRideSpeed) {
    RaceScene s;
    s.setPrefs({{"CurrentMode", mode::kTime}, {"TimeCurrentLevel", 2}});
    s.begin();
    s.lm->StartGame();
    // The controls are engaged first, so that finding them released after the pause means
    // something.
    s.bike->Race(true);
    s.seconds(1);
    // The throttle zone may have slowed time to 1; resuming still gives the riding speed.
    s.rt.setTimeScale(1);
    s.lm->Pause();
    EXPECT_EQ(s.lm->phase(), RunPhase::Paused);
    // Copies of both clocks: three real seconds in the pause must leave them exactly as they were.
    const float left = s.lm->timeLeft, took = s.lm->timeTook;
    s.seconds(3);
    EXPECT_FLOAT_EQ(s.lm->timeLeft, left);
    EXPECT_FLOAT_EQ(s.lm->timeTook, took);
    EXPECT_TRUE(s.bikeBody->isKinematic());
    EXPECT_TRUE(s.ball->isKinematic());
    EXPECT_FALSE(s.bike->isRace()) << "pausing lets go of the controls";
    EXPECT_TRUE(s.lm->NoAutoAd);
    EXPECT_TRUE(s.active("PausePanel"));
    EXPECT_FALSE(s.active("GameplayPanel"));

    s.lm->Resume();
    EXPECT_EQ(s.lm->phase(), RunPhase::Riding);
    // The scale was 1 when the pause began, so getting 1.2 here shows that resuming sets the
    // riding speed and does not restore what it found.
    EXPECT_DOUBLE_EQ(s.rt.time().timeScale, 1.2);
    EXPECT_FALSE(s.bikeBody->isKinematic());
    EXPECT_FALSE(s.ball->isKinematic());
    EXPECT_FALSE(s.lm->NoAutoAd);
    s.seconds(1);
    EXPECT_LT(s.lm->timeLeft, left);
}

// The pause key and a pad's Start pause a ride and resume it, as the pause and resume buttons do; so does
// a key the player bound to pause.
TEST(LevelManagerPause, ThePauseKeyAndStartPauseAndResumeTheRide) {
    struct Press {
        const char* name;
        // Puts the input down or lets it go, so that one tap routine can serve keys and pad alike.
        std::function<void(RaceScene&, bool)> hold;
    };
    const Press presses[] = {
        {"Escape", [](RaceScene& s, bool down) { s.rt.input().setKey(Key::Escape, down); }},
        {"Start",
         [](RaceScene& s, bool down) {
             GamepadState p;
             p.setButton(PadButton::Start, down);
             s.rt.service<Gamepad>().set(p);
         }},
        {"a key bound to pause",
         [](RaceScene& s, bool down) {
             InputBindings b;
             // The binding is set again with each press and release; it is the same both times, so
             // only the key's state changes between the two frames.
             b.bindKey(Action::Pause, 0, Key::F4);
             s.rt.service<GameSettings>().setBindings(b);
             s.rt.input().setKey(Key::F4, down);
         }},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        RaceScene s;
        s.begin();
        // The release gets a frame of its own, so the next tap counts as a new press and not as
        // the same one held on.
        auto tap = [&] {
            p.hold(s, true);
            s.host.frame();
            p.hold(s, false);
            s.host.frame();
        };
        tap();
        EXPECT_EQ(s.lm->phase(), RunPhase::Countdown) << "nothing to pause before the ride";
        s.lm->StartGame();
        tap();
        EXPECT_EQ(s.lm->phase(), RunPhase::Paused);
        EXPECT_TRUE(s.active("PausePanel"));
        // The scale of 0 is what stops the scaled clocks during the pause; the tap that resumes
        // has to be noticed in spite of it.
        EXPECT_DOUBLE_EQ(s.rt.time().timeScale, 0);
        tap();
        EXPECT_EQ(s.lm->phase(), RunPhase::Riding);
        EXPECT_FALSE(s.active("PausePanel"));
        EXPECT_DOUBLE_EQ(s.rt.time().timeScale, 1.2);
    }
}

// Another program taking the window pauses the ride; one of the game's own full-screen ads does not.
TEST(LevelManagerPause, LosingTheWindowToAnotherProgramPausesButAnAdDoesNot) {
    RaceScene s;
    s.begin();
    s.lm->StartGame();
    // The relay holds back what the ad screen reports until pump() is called, which lets the test
    // stand between the close and the moment the game learns of it.
    platform::AdRelay relay(s.rt.service<GamePlatform>().mainThread());
    platform::AdScreen screen(relay);
    s.rt.service<GamePlatform>().setAdScreen(&screen);
    ASSERT_TRUE(screen.open({}, {}));
    s.rt.setFocus(false);
    EXPECT_EQ(s.lm->phase(), RunPhase::Riding);
    screen.close();
    // A loss that reaches the game after the close but before it hears of it is still the ad's.
    s.rt.setFocus(true);
    s.rt.setFocus(false);
    EXPECT_EQ(s.lm->phase(), RunPhase::Riding);
    relay.pump();  // the game hears of the close
    // A frame after the pump lets the game act on the close; the next loss of focus then belongs
    // to another program.
    s.rt.frame(0.02);
    s.rt.setFocus(true);
    s.rt.setFocus(false);
    EXPECT_EQ(s.lm->phase(), RunPhase::Paused);
    EXPECT_TRUE(s.active("PausePanel"));
    s.rt.setFocus(true);
    EXPECT_EQ(s.lm->phase(), RunPhase::Paused) << "the player resumes, not the window";
    // The screen is a local declared after the scene and so is destroyed first; the platform must
    // let go of its pointer before that.
    s.rt.service<GamePlatform>().setAdScreen(nullptr);
}

TEST(LevelManagerPause, SilencesTheSceneAndResumeReappliesTheStoredSwitches) {
    // Music stays switched on in both rounds, so with sound off the two must part: the loop
    // remains silent while the music returns.
    for (int soundOn : {1, 0}) {
        SCOPED_TRACE(soundOn);
        RaceScene s;
        s.setPrefs({{"Sound", soundOn}, {"Music", 1}});
        GameObject& loop = s.rt.createObject("EngineLoop");
        GameObject& music = s.rt.createObject("Music");
        auto& sound = s.rt.createObject("SoundManager").addComponent<SoundManager>();
        // Pausing silences the objects in this list and the music object, so the loop has to be
        // registered here to be reached.
        sound.allaudioSources = {Ref<GameObject>(loop)};
        sound.Music = &music;
        s.begin();
        s.lm->Pause();
        EXPECT_FALSE(loop.activeSelf());
        EXPECT_FALSE(music.activeSelf());
        s.lm->Resume();
        EXPECT_EQ(loop.activeSelf(), soundOn == 1);
        EXPECT_TRUE(music.activeSelf());
    }
}

// With the colour-blind HUD the running limit says so in words, in a colour it can tell from the
// stopwatch's white; the stopwatch of the other modes stays as it is.
TEST(LevelManagerTimeLimit, TheColourBlindHudTellsTheLimitByWordAndSafeColour) {
    for (int m : {mode::kTime, mode::kClassic}) {
        SCOPED_TRACE(m);
        RaceScene s({.timeLimit = 30});
        s.setPrefs({{"CurrentMode", m}, {"TimeCurrentLevel", 1}, {"ColorBlindHud", 1}});
        s.begin();
        s.lm->StartGame();
        s.seconds(1);
        const ui::Text& t = *s.obj("StopWatchText").getComponent<ui::Text>();
        if (m == mode::kTime) {
            // One real second takes 1.2 from the limit of 30, and 28.8 is shown truncated as 28.
            // In classic the same 1.2 counts upward and reads 1.
            EXPECT_EQ(t.text, "28 LEFT");
            EXPECT_EQ(t.color, palette::kSafeWarning);
        } else {
            EXPECT_EQ(t.text, "1");
            EXPECT_EQ(t.color, s.lm->TimerWhiteColor);
        }
    }
}

TEST(LevelManagerTimeLimit, RunningOutShowsTheFailedPanelWithoutRespawn) {
    RaceScene s({.timeLimit = 2});
    s.setPrefs({{"CurrentMode", mode::kTime}, {"TimeCurrentLevel", 1}});
    s.begin();
    s.lm->StartGame();
    s.bike->Race(true);
    // 1.2 of the 2 seconds are used. The 0.8 left shows as 0, yet the ride goes on, since the
    // limit itself decides and not the number on display.
    s.seconds(1);
    EXPECT_EQ(s.text("StopWatchText"), "0") << "the limit shows, truncated";
    EXPECT_EQ(s.obj("StopWatchText").getComponent<ui::Text>()->color, s.lm->TimerRedColor);
    EXPECT_EQ(s.lm->phase(), RunPhase::Riding);
    // The total is now 2.4 scaled seconds, past the limit of 2.
    s.seconds(1);
    EXPECT_EQ(s.lm->phase(), RunPhase::Failed);
    EXPECT_TRUE(s.active("FailedPanel"));
    EXPECT_FALSE(s.active("bikebodyMain"));
    EXPECT_FALSE(s.active("GameplayPanel"));
    EXPECT_FALSE(s.lm->StartCountdown);
    EXPECT_FALSE(s.bike->isRace());
    // Waits long enough for a respawn to show itself, so the clear fade image and the panel still
    // standing prove that none was started.
    s.seconds(3);
    EXPECT_FLOAT_EQ(s.obj("BlackFade").getComponent<ui::Image>()->alpha(), 0) << "no fade to dark, no respawn";
    EXPECT_TRUE(s.active("FailedPanel"));
    EXPECT_TRUE(s.lm->canFail) << "the time-out is not a crash";
}

TEST(LevelManagerClear, NeedsTheFailingPhaseOverAndHappensOnce) {
    RaceScene s;
    s.setPrefs({{"CurrentMode", mode::kClassic}, {"CurrentLevel", 1}});
    s.begin();
    s.lm->StartGame();
    s.lm->LevelClear();
    EXPECT_EQ(s.prefs("Coins"), 0) << "refused while a crash can still fail the level";
    // A refused call must not use up the one chance to clear, or the real finish would be ignored
    // later.
    EXPECT_TRUE(s.lm->canClear);
    EXPECT_EQ(s.lm->phase(), RunPhase::Riding);

    // Ends the failing phase by hand; with both flags now right, the same call pays 500 coins and
    // unlocks level 2.
    s.lm->canFail = false;
    s.lm->LevelClear();
    EXPECT_EQ(s.prefs("Coins"), 500);
    EXPECT_EQ(s.prefs("UnlockedLevels"), 2);
    EXPECT_EQ(s.lm->phase(), RunPhase::Cleared);
    EXPECT_FALSE(s.lm->canClear);
    EXPECT_FALSE(s.lm->canStartTimer);
    EXPECT_FALSE(s.active("GameplayPanel"));
    EXPECT_FALSE(s.active("EngineSound"));
    EXPECT_TRUE(s.active("MedalBar"));
    EXPECT_FALSE(s.bike->enabled());

    // canClear is down after the first success, so a second call must neither pay again nor unlock
    // more.
    s.lm->LevelClear();
    EXPECT_EQ(s.prefs("Coins"), 500);

    // Gives the finish time to play out: the camera reaches its new offset, the body's drag is
    // raised to 20, and the medal bar fills to at least 0.8 but short of full.
    s.seconds(4);
    EXPECT_FLOAT_EQ(s.follow->offset.x, 16);
    EXPECT_FLOAT_EQ(s.follow->offset.z, 15);
    EXPECT_FLOAT_EQ(s.bikeBody->drag, 20);
    const float fill = s.obj("MedalBarFillBar").getComponent<ui::Image>()->fillAmount();
    EXPECT_GE(fill, 0.8f);
    EXPECT_LT(fill, 1.0f);
}

}  // namespace
}  // namespace rr::game::test
