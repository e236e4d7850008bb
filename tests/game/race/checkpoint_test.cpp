/*
 * Exercises the parts of a course that react to the bike: checkpoints, failure zones, the finish,
 * the slow-down zone, the countdown and the place markers. Most tests hand a tagged collider
 * straight to a trigger's handler and then read the level manager's flags, the stored coins and
 * the visible panels; one rides real physics bodies through the volumes. Two flags carry much of
 * the state: one says whether a crash may still fail the run, the other whether the finish may
 * still clear it. The fixture stores mode and level, begins the scene and starts the game, in that
 * order, so both flags are open when a test begins. Waits are given in real seconds although the
 * ride runs at 1.2 times normal speed.
 */
#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "game/core/modes.h"
#include "game/race/check_point.h"
#include "game/race/countdown.h"
#include "game/race/course_triggers.h"
#include "game/race/race_checker.h"
#include "race_fixture.h"

namespace rr::game::test {
namespace {

/// A checkpoint as courses lay it out: a trigger box, its sign as child 0 and the respawn point as child 1.
CheckPoint& checkpoint(RaceScene& s, const std::string& name, Vec3 at, Vec3 respawn) {
    GameObject& cp = s.rt.createObject(name);
    cp.transform().setPosition(at);
    cp.addComponent<BoxCollider>().setIsTrigger(true);
    // The sign must be created before the respawn point, because the order of creation makes them
    // child 0 and child 1.
    GameObject& sign = s.rt.createObject(name + "Sign", &cp.transform());
    GameObject& spot = s.rt.createObject(name + "Respawn", &cp.transform());
    // Set in world space after parenting, so the respawn argument is a course position and not an
    // offset from the checkpoint.
    spot.transform().setPosition(respawn);
    auto& c = cp.addComponent<CheckPoint>();
    c.CheckPointSign = &sign;
    return c;
}

class CheckpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stored mode and level are in place before the scene begins, and StartGame opens the
        // run as the end of the countdown would.
        s.setPrefs({{"CurrentMode", mode::kClassic}, {"CurrentLevel", 1}});
        s.begin();
        s.lm->StartGame();
    }
    RaceScene s;
    // Declared after the scene because its initialiser uses it; members are initialised in order
    // of declaration.
    Collider& rider = s.collider("RiderHip", "Player");
};

TEST_F(CheckpointTest, ACheckpointCountsOnce) {
    CheckPoint& first = checkpoint(s, "CP1", {0, 0, 30}, {0, 1, 32});
    CheckPoint& second = checkpoint(s, "CP2", {0, 0, 60}, {0, 1, 62});
    first.onTriggerEnter(rider);
    first.onTriggerEnter(s.collider("BikeBody", "Player"));  // a second rider collider in the same step
    EXPECT_EQ(s.checkpoints->RespawnPosition.get(), s.rt.find("CP1Respawn"));
    EXPECT_FALSE(first.gameObject().getComponent<BoxCollider>()->enabled());
    second.onTriggerEnter(rider);
    // Riding back through the first one must not move the respawn point back.
    first.onTriggerEnter(rider);
    EXPECT_EQ(s.checkpoints->RespawnPosition.get(), s.rt.find("CP2Respawn"));
    s.seconds(1);
    // The sign has been tipped over to 90 degrees about x, which marks the checkpoint as taken.
    EXPECT_NEAR(first.CheckPointSign->transform().localEulerAngles().x, 90, 0.01f);
    EXPECT_TRUE(s.active("CheckPointImage"));
}

TEST_F(CheckpointTest, ACheckpointThatCarriesCoinsPaysThemOnce) {
    for (bool carries : {false, true}) {
        SCOPED_TRACE(carries ? "carries coins" : "no coins");
        // Starting each pass from zero makes the balance read below exactly what this checkpoint
        // paid.
        s.store.setInt("Coins", 0);
        CheckPoint& cp = checkpoint(s, carries ? "Paying" : "Plain", {0, 0, 30}, {0, 1, 32});
        cp.givesCoins = carries;
        s.obj("CoinsParticleSystem").setActive(false);
        cp.onTriggerEnter(rider);
        // Two repeats are tried, one at once with another collider and one half a second later, to
        // catch a second payment in either case.
        cp.onTriggerEnter(s.collider("BikeBody", "Player"));
        s.seconds(0.5);
        cp.onTriggerEnter(rider);
        const int paid = s.prefs("Coins");
        if (carries) {
            EXPECT_GE(paid, 10);
            // The amount varies from 10 to 19. Two payments would come to at least 20, so the
            // upper limit also shows that only one was made.
            EXPECT_LE(paid, 19);
        } else {
            EXPECT_EQ(paid, 0);
        }
        EXPECT_EQ(s.active("CoinsParticleSystem"), carries) << "the coin burst plays with the payment";
        // The run's counter is read only now because it may take a while to catch up with the
        // coins already stored.
        s.seconds(2.5);
        EXPECT_EQ(s.lm->GameplayCoins, carries ? paid : 0) << "the run's counter shows what was paid";
        s.lm->GameplayCoins = 0;
    }
}

TEST_F(CheckpointTest, RidingThroughACheckpointAndTheFinishStoresTheRespawnAndClears) {
    // Above the rest of the fixture, so nothing but the two volumes is in the bike's way.
    CheckPoint& cp = checkpoint(s, "CP1", {0, 5, 10}, {0, 6, 11});
    cp.gameObject().getComponent<BoxCollider>()->size = {6, 6, 1};
    GameObject& finish = s.rt.createObject("Finish");
    finish.transform().setPosition({0, 5, 25});
    auto& finishBox = finish.addComponent<BoxCollider>();
    finishBox.size = {6, 6, 1};
    finishBox.setIsTrigger(true);
    finish.addComponent<ClearTrigger>();
    // Bike and rider carry several "Player" colliders, one behind the other.
    for (float z : {0.f, -1.f}) {
        GameObject& part = s.rt.createObject("RiderPart", &s.bikeBody->transform());
        part.tag = "Player";
        part.transform().setLocalPosition({0, 0, z});
        part.addComponent<SphereCollider>();
    }
    // With its controller off, the bike keeps the velocity given below instead of being driven or
    // balanced.
    s.bike->setEnabled(false);
    s.bikeBody->setPosition({0, 5, 0});
    // At 15 units a second the body meets the checkpoint at z 10 after about 0.7 s of game time
    // and the finish at z 25 after about 1.7 s, well within the wait.
    s.bikeBody->setVelocity({0, 0, 15});
    s.seconds(2.5);
    EXPECT_EQ(s.checkpoints->RespawnPosition.get(), s.rt.find("CP1Respawn"));
    EXPECT_FALSE(cp.gameObject().getComponent<BoxCollider>()->enabled());
    EXPECT_EQ(s.prefs("Coins"), 500);
    EXPECT_EQ(s.prefs("UnlockedLevels"), 2);
}

TEST_F(CheckpointTest, OnlyTheRiderTakesACheckpoint) {
    CheckPoint& cp = checkpoint(s, "CP1", {0, 0, 30}, {0, 1, 32});
    cp.onTriggerEnter(s.collider("Rival", "Enemy"));
    EXPECT_FALSE(s.checkpoints->RespawnPosition);
    // The box stays on, so a rival passing first does not use up the checkpoint for the rider.
    EXPECT_TRUE(cp.gameObject().getComponent<BoxCollider>()->enabled());
}

TEST_F(CheckpointTest, RespawnPutsTheBikeUprightOnTheCentreLine) {
    // The respawn point is deliberately off centre, at x 3.5, to show that the bike is put at x 0
    // while height and distance are kept.
    checkpoint(s, "CP1", {0, 0, 30}, {3.5f, 2, 32}).onTriggerEnter(rider);
    // Far away, below the course and tumbled on all three axes, so that each coordinate and the
    // rotation must really be restored.
    s.bikeBody->setPosition({7, -10, 45});
    s.bikeBody->setRotation(Quat::euler(130, 20, 75));
    s.lm->LevelFailed();
    // A crash closes both outcomes at once: nothing can fail or clear the run while the rider is
    // flying.
    EXPECT_FALSE(s.lm->canFail || s.lm->canClear);
    EXPECT_EQ(s.follow->target.get(), &s.obj("Character"));
    EXPECT_FALSE(s.obj("Limb0").getComponent<Rigidbody>()->isKinematic()) << "the rider flies off as a ragdoll";

    // One scaled second at 1.2 times speed takes about 0.83 real seconds; the extra 0.02 s lands
    // just after the bike has been placed.
    s.seconds(1.0 / 1.2 + 0.02);  // the 1 s fade to dark in scaled time
    Vec3 p = s.bikeBody->position();
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 32);
    EXPECT_NEAR(angle(s.bikeBody->rotation(), Quat{}), 0, 1e-3f);
    // The respawn point itself is moved to the centre line too, not just the bike.
    EXPECT_FLOAT_EQ(s.checkpoints->RespawnPosition->transform().position().x, 0);
    // Kinematic until it is handed back, so the bike cannot fall or roll before the rider has
    // control.
    EXPECT_TRUE(s.bikeBody->isKinematic());
    // Between placement and hand-back the finish may still clear, but no crash can fail.
    EXPECT_TRUE(s.lm->canClear);
    EXPECT_FALSE(s.lm->canFail);

    s.seconds(0.3);
    // Handing back reverses the crash: the bike is simulated again, the limbs are held again and
    // the camera returns to the bike.
    EXPECT_FALSE(s.bikeBody->isKinematic());
    EXPECT_TRUE(s.lm->canFail);
    EXPECT_EQ(s.follow->target.get(), &s.obj("BikeBody"));
    EXPECT_TRUE(s.obj("Limb0").getComponent<Rigidbody>()->isKinematic());
    EXPECT_TRUE(s.active("GameplayPanel"));
    EXPECT_FALSE(s.active("FailedPanel"));
}

TEST_F(CheckpointTest, ACrashBeforeAnyCheckpointEndsTheRun) {
    // The throttle is held before the crash, so finding it released afterwards shows that ending
    // the run lets it go.
    s.bike->Race(true);
    s.lm->LevelFailed();
    EXPECT_EQ(s.lm->phase(), RunPhase::Respawning);
    EXPECT_TRUE(s.lm->fail);
    EXPECT_FALSE(s.active("FailedPanel")) << "the fade to dark comes first";
    s.seconds(1);
    EXPECT_EQ(s.lm->phase(), RunPhase::Failed) << "no checkpoint to respawn at";
    EXPECT_TRUE(s.active("FailedPanel"));
    EXPECT_FALSE(s.active("GameplayPanel"));
    EXPECT_FALSE(s.active("bikebodyMain"));
    EXPECT_FALSE(s.bike->isRace());
    s.seconds(2);
    EXPECT_FALSE(s.lm->canFail) << "no respawn follows";
    // A crash before the countdown's end: its last event comes after, and the run stays ended.
    s.lm->StartGame();
    EXPECT_TRUE(s.active("FailedPanel"));
    EXPECT_FALSE(s.active("GameplayPanel"));
}

// One scene serves all five failures, since the limit depends on a count that adds up over
// respawns.
TEST_F(CheckpointTest, SteelBallFailuresOneToFourRespawnAndTheFifthIsFinal) {
    checkpoint(s, "CP1", {0, 0, 30}, {0, 1, 32}).onTriggerEnter(rider);
    for (int failure = 1; failure <= 5; ++failure) {
        SCOPED_TRACE(failure);
        // The ball is moved away and set falling each time, so its height of 0 and zero velocity
        // afterwards must come from the respawn.
        s.ball->transform().setPosition({4, -20, 50});
        s.ball->setVelocity({0, -9, 3});
        // What the ball does when it touches the ground.
        s.lm->LevelFailed(1);
        // A ball failure takes both calls: the first reports the failure to the level and the
        // second tells the checkpoints, which respawn or end the run.
        s.checkpoints->FailureTriggered();
        EXPECT_EQ(s.lm->failureCount, failure);
        // Long enough for the fade, the placement and the hand-back, so the state read below is a
        // settled one.
        s.seconds(1.5);
        if (failure < 5) {
            EXPECT_TRUE(s.lm->canFail) << "respawned and riding again";
            EXPECT_EQ(s.lm->phase(), RunPhase::Riding);
            EXPECT_FALSE(s.active("FailedPanel"));
            EXPECT_FLOAT_EQ(s.ball->transform().position().y, 0) << "the ball is back on the bike";
            EXPECT_FLOAT_EQ(s.ball->velocity().sqrLength(), 0) << "and still";
        } else {
            EXPECT_FALSE(s.lm->canFail);
            EXPECT_FALSE(s.lm->canClear);
            EXPECT_EQ(s.lm->phase(), RunPhase::Failed);
            EXPECT_TRUE(s.active("FailedPanel"));
            EXPECT_FALSE(s.active("bikebodyMain"));
        }
    }
}

TEST_F(CheckpointTest, SteelBallFailureWithoutACheckpointIsFinalAtOnce) {
    s.lm->LevelFailed(1);
    // The four respawns allowed to the ball need a checkpoint to return to; without one the first
    // failure already ends the run.
    s.checkpoints->FailureTriggered();
    s.seconds(1.5);
    EXPECT_TRUE(s.active("FailedPanel"));
    EXPECT_FALSE(s.lm->canFail);
}

TEST_F(CheckpointTest, FailureZoneFailsOnlyOnTheFrontWheelWhileFailingIsOpen) {
    auto& zone = s.rt.createObject("Pit").addComponent<FailureTrigger>();
    // The rider's own collider is not enough: the zone answers to the front wheel tag, so this
    // call must leave failing open.
    zone.onTriggerEnter(rider);
    EXPECT_TRUE(s.lm->canFail);
    Collider& wheel = s.collider("FrontWheel", "FrontWheel");
    zone.onTriggerEnter(wheel);
    EXPECT_FALSE(s.lm->canFail);
    EXPECT_TRUE(s.lm->fail);
}

TEST_F(CheckpointTest, TheFinishClearsOnlyWhenASecondRiderColliderEnters) {
    auto& finish = s.rt.createObject("Finish").addComponent<ClearTrigger>();
    // The front wheel does not count at the finish, neither as the first nor as the second
    // collider.
    finish.onTriggerEnter(s.collider("FrontWheel", "FrontWheel"));
    EXPECT_TRUE(s.lm->canFail);
    finish.onTriggerEnter(rider);
    EXPECT_FALSE(s.lm->canFail);
    EXPECT_TRUE(s.lm->canClear) << "the first rider collider only ends the failing phase";
    EXPECT_EQ(s.prefs("Coins"), 0);
    finish.onTriggerEnter(s.collider("BikeBody", "Player"));
    EXPECT_FALSE(s.lm->canClear);
    // Clearing pays 500 coins and unlocks level 2, once; a further rider collider finds clearing
    // closed and changes nothing.
    EXPECT_EQ(s.prefs("Coins"), 500);
    EXPECT_EQ(s.prefs("UnlockedLevels"), 2);
    finish.onTriggerEnter(rider);
    EXPECT_EQ(s.prefs("Coins"), 500);
}

TEST_F(CheckpointTest, PressRaceZoneSlowsTimeWhileTheThrottleIsReleased) {
    GameObject& zoneObj = s.rt.createObject("PressRaceZone");
    zoneObj.addComponent<MeshRenderer>();
    auto& zone = zoneObj.addComponent<PressRace>();
    // The zone hides its marker and panels when it starts, which takes a frame.
    s.host.frame();
    EXPECT_FALSE(zoneObj.getComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(s.active("PressRacePanelLeft"));

    zone.onTriggerEnter(rider);
    s.host.frame();
    // The time scale drops from the riding value of 1.2 to 1.0 because the throttle is not held
    // when the rider enters.
    EXPECT_DOUBLE_EQ(s.rt.time().timeScale, 1.0);
    EXPECT_TRUE(s.active("PressRacePanelLeft"));
    EXPECT_TRUE(s.active("PressRacePanelRight"));

    // The throttle key counts as the on-screen button does.
    for (bool button : {true, false}) {
        SCOPED_TRACE(button ? "button" : "key");
        if (button) s.bike->Race(true);
        else s.rt.input().setKey(Key::W, true);
        s.host.frame();
        EXPECT_DOUBLE_EQ(s.rt.time().timeScale, 1.2);
        EXPECT_FALSE(s.active("PressRacePanelLeft"));
        if (button) s.bike->Race(false);
        else s.rt.input().setKey(Key::W, false);
        s.host.frame();
        EXPECT_DOUBLE_EQ(s.rt.time().timeScale, 1.0);
        EXPECT_TRUE(s.active("PressRacePanelLeft"));
    }

    // The throttle is released at this point, so the 1.0 expected below is the slowed value left
    // standing.
    zone.onTriggerExit(rider);
    s.host.frames(3);
    EXPECT_DOUBLE_EQ(s.rt.time().timeScale, 1.0) << "leaving keeps the slower time until something resets it";
    EXPECT_FALSE(s.active("PressRacePanelLeft"));
    EXPECT_FALSE(s.active("PressRacePanelRight"));
}

TEST_F(CheckpointTest, CountdownEventsStartTheRaceAndTheLabelCountsToZero) {
    // A separate scene, because the fixture's own has already been started and would show the
    // gameplay panel without the countdown.
    RaceScene fresh;
    fresh.begin();
    auto& countdown = fresh.rt.createObject("StartingCountdownPanel2").addComponent<StartingCountdown>();
    // Both events are called by method name, so renaming either method breaks this even where the
    // code still compiles.
    EXPECT_TRUE(fresh.rt.call(countdown, "Play3Sound"));
    EXPECT_TRUE(fresh.rt.call(countdown, "StartGame"));
    EXPECT_TRUE(fresh.lm->canStartTimer);
    EXPECT_TRUE(fresh.active("GameplayPanel"));

    GameObject& labelObj = fresh.rt.createObject("TimerText");
    auto& label = labelObj.addComponent<ui::Text>();
    auto& timer = fresh.rt.createObject("TimeCounter").addComponent<TimeCounter>();
    timer.timerText = &label;
    fresh.seconds(1);
    EXPECT_EQ(label.text, "4");
    // That makes 5.5 s in all, more than the five the counter starts with, so it must have stopped
    // and shown 0 and not a negative number.
    fresh.seconds(4.5);
    EXPECT_FALSE(timer.decreaseTimer);
    EXPECT_EQ(label.text, "0");
    timer.StartTimer();
    // Starting again refills the time to 5 as well as setting it running, so the counter can be
    // reused.
    EXPECT_FLOAT_EQ(timer.timeLeft, 5);
    EXPECT_TRUE(timer.decreaseTimer);
}

TEST(CourseMarkers, MidPointSitsHalfWayToTheStoredLevelsFinish) {
    RaceScene s({.finishZ = 180});
    // Time mode keeps its level under its own key, so that key is set here and not the classic
    // one.
    s.setPrefs({{"CurrentMode", mode::kTime}, {"TimeCurrentLevel", 2}});
    GameObject& start = s.rt.createObject("PlayerStart");
    start.transform().setPosition({0, 0, 20});
    auto& mid = s.rt.createObject("MidPointMarker").addComponent<MidPoint>();
    mid.PlayerPosition = &start;
    s.begin();
    // Half way between the start at 20 and the finish at 180 is (20 + 180) / 2 = 100.
    EXPECT_FLOAT_EQ(mid.z, 100);
    EXPECT_FLOAT_EQ(mid.transform().position().z, 100);
}

TEST(CourseMarkers, FinishLineRanksInOrderOfArrival) {
    RaceScene s;
    auto& line = s.rt.createObject("FinishLine").addComponent<RaceChecker>();
    s.begin();
    EXPECT_EQ(line.isTorunamentMode, 1);
    EXPECT_FALSE(s.active("RaceWinText"));
    line.onTriggerEnter(s.collider("Rival1", "Enemy"));
    line.onTriggerEnter(s.collider("Hip", "Player"));
    // One rival came first, so the rider is second.
    EXPECT_EQ(line.playerPosition, 2);
    line.onTriggerEnter(s.collider("Wheel", "Player"));
    line.onTriggerEnter(s.collider("Rival2", "Enemy"));
    EXPECT_TRUE(line.hasPlayerCleared);
    // The value goes on counting after the rider has arrived: the second rival moves it from 2 to
    // 3. A counted second rider collider would have pushed it further.
    EXPECT_EQ(line.playerPosition, 3) << "the rider's second collider is not another arrival";
}

}  // namespace
}  // namespace rr::game::test
