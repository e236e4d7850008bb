/*
 * Checks the bike controller one physics step at a time: flips, drive, lean, air and wheelie
 * meters, keys and jumps. BareBike gives three free bodies without gravity, drag or joints, so a
 * velocity after a step is the controller's push alone and can be compared with a formula. Drive
 * tests take one step, set the ground flags and speeds by hand, give an input and step again; the
 * order matters, because the flags are refreshed by probes that find no ground. Meter and flip
 * tests ask for the level manager as well, and the meters count only while the level can still be
 * cleared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bare_bike.h"
#include "engine/core/input.h"
#include "engine/input/gamepad.h"
#include "game/core/bike_controls.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"

namespace rr::game::test {
namespace {

// One physics step as a float. It appears squared in the velocity formulas below: once inside the
// controller's push and once for the step that integrates it.
constexpr float kDt = float(Time::kFixedDeltaTime);

// ---------------------------------------------------------------- flips

struct FlipCase {
    const char* name;
    std::vector<float> pitches;  // the main body's pitch each step, degrees, nose down positive
    int front, back;
};

// The direction comes from how the body leaves the upside-down window, not from how it got there.
// Entering nose down through 180 to 215 and going back through 180 counts as a back flip; entering
// from 240 and leaving through 240 again counts as a front flip. A pitch of 215 is inside the
// window and 205 is still short of it.
TEST(BikeFlips, CountedFromTheBodysPitchOverTheFullCircle) {
    const FlipCase cases[] = {
        {"front flip", {0, 60, 120, 180, 215, 260, 300, 330, 10}, 1, 0},
        {"back flip", {0, 300, 240, 215, 150, 90, 20, 0}, 0, 1},
        {"window reached nose down and turned back", {0, 90, 180, 215, 180, 90, 20}, 0, 1},
        {"window reached nose up and turned back", {0, 300, 240, 215, 240, 300, 330}, 1, 0},
        {"half turn short of the window", {0, 90, 180, 205, 180, 90, 0}, 0, 0},
        {"two front flips", {0, 120, 215, 330, 60, 120, 215, 330}, 2, 0},
    };
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(c.name);
        BareBike b(true);
        // A kinematic body ignores forces, so each step sees exactly the pitch set here.
        b.main->setIsKinematic(true);
        for (float p : c.pitches) {
            b.main->setRotation(Quat::euler(p, 0, 0));
            b.step();
        }
        EXPECT_EQ(b.bc->frontflipCount, c.front);
        EXPECT_EQ(b.bc->backflipCount, c.back);
        // Each BareBike brings its own empty store, so the stored count must equal this run's
        // flips and nothing carries over from the case before.
        EXPECT_EQ(PlayerPrefs::GetInt(keys::kFrontFlipCount), c.front);
        EXPECT_EQ(PlayerPrefs::GetInt(keys::kBackFlipCount), c.back);
        if (c.front + c.back > 0) {
            EXPECT_TRUE(b.bc->FlipParticles->activeSelf());
        }
    }
}

TEST(BikeFlips, PitchIsSignedWhenUprightAndUnfoldedWhenUpsideDown) {
    // eulerAngleX runs from -180 to 180 and x from 0 to 360 for the same pose: a pitch of 200
    // reads as 200 - 360 = -160 in the first, and -100 reads as -100 + 360 = 260 in the second.
    const struct {
        float pitch, eulerAngleX, x;
    } cases[] = {{30, 30, 30}, {-30, -30, 330}, {120, 120, 120}, {200, -160, 200}, {-100, -100, 260}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        BareBike b;
        b.main->setIsKinematic(true);
        b.main->setRotation(Quat::euler(c.pitch, 0, 0));
        b.step();
        EXPECT_NEAR(b.bc->eulerAngleX, c.eulerAngleX, 0.05f);
        EXPECT_NEAR(b.bc->x, c.x, 0.05f);
    }
}

// ---------------------------------------------------------------- drive

TEST(BikeDrive, ThrottleInTheAirPushesNothingButShowsFlamesAndRaisesThePitch) {
    BareBike b;
    b.engine->setPitch(1);
    b.key(Key::W);
    b.step();
    EXPECT_FALSE(b.bc->isBackGround);
    EXPECT_FLOAT_EQ(b.back->velocity().z, 0);
    EXPECT_FLOAT_EQ(b.main->velocity().z, 0);
    EXPECT_EQ(b.flames->emissionRate, 10);
    EXPECT_EQ(b.flames2->emissionRate, 10);
    // The engine sound moves from 1 towards 2 by a share of kDt in each step.
    EXPECT_NEAR(b.engine->pitch(), 1 + (2 - 1) * kDt, 1e-5f);
}

TEST(BikeDrive, BrakingInTheAirIsIdle) {
    BareBike b;
    // The flames start lit and the pitch raised, so that the zeros and the drop below are the
    // controller's doing.
    b.flames->emissionRate = b.flames2->emissionRate = 10;
    b.engine->setPitch(2);
    b.key(Key::S);
    b.step();
    EXPECT_FLOAT_EQ(b.back->velocity().z, 0);
    EXPECT_EQ(b.flames->emissionRate, 0);
    EXPECT_EQ(b.flames2->emissionRate, 0);
    // The pitch falls back from 2 towards 1 by a share of 35 * kDt / 10, which is 3.5 times as
    // fast as throttle raises it.
    EXPECT_NEAR(b.engine->pitch(), 2 + (1 - 2) * (BareBike::kSpeed * kDt / 10), 1e-5f);
}

TEST(BikeDrive, BrakeReversesBelowHalfAMetrePerSecondAndSlowsTheBodyAbove) {
    // The limit is strict: 0.49 still reverses and 0.5 already brakes. Rolling backwards at -3
    // counts as below it, so the bike is pushed further back.
    const struct {
        float speed;
        bool reverses;
    } cases[] = {{0, true}, {-3, true}, {0.49f, true}, {0.5f, false}, {8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        BareBike b;
        b.step();
        for (Rigidbody* r : {b.main, b.back, b.front}) r->setVelocity({0, 0, c.speed});
        // No ground exists here, so the flag is set after the first step's probes and serves the
        // next step only.
        b.bc->isBackGround = true;
        b.bc->currentSpeed = c.speed;
        b.bc->Brake(true);
        b.step();
        if (c.reverses) {
            // Both bodies change by the same -70 * kDt * kDt although they weigh 6 and 40, so the
            // push is an acceleration and not a force.
            const float dv = BareBike::kSpeed * -2 * kDt * kDt;
            EXPECT_NEAR(b.back->velocity().z, c.speed + dv, 1e-5f);
            EXPECT_NEAR(b.main->velocity().z, c.speed + dv, 1e-5f);
        } else {
            EXPECT_NEAR(b.back->velocity().z, c.speed, 1e-5f);
            // Here the push is a force of 100 times the speed against the main body's mass of 40:
            // at 8 m/s it takes off 20 * kDt. The back wheel is left alone.
            EXPECT_NEAR(b.main->velocity().z, c.speed - 100 * c.speed / 40 * kDt, 1e-4f);
        }
    }
}

TEST(BikeControls, KeysPadAndOnScreenButtonsDriveTheBikeAlike) {
    // Each driver holds the throttle its own way; the bike reads one state and pushes the same.
    enum class Driver { Key, Pad, Button };
    float pushed[3] = {};
    for (Driver d : {Driver::Key, Driver::Pad, Driver::Button}) {
        BareBike b;
        b.step();
        b.bc->isBackGround = true;
        switch (d) {
            case Driver::Key: b.key(Key::W); break;
            case Driver::Pad: {
                GamepadState pad;
                pad.rightTrigger = 1;
                b.rt.service<Gamepad>().set(pad);
                break;
            }
            case Driver::Button: b.bc->Race(true); break;
        }
        b.step();
        pushed[int(d)] = b.back->velocity().z;
    }
    // Without this, three drivers that all pushed nothing would pass as alike.
    EXPECT_GT(pushed[0], 0);
    EXPECT_FLOAT_EQ(pushed[1], pushed[0]);
    EXPECT_FLOAT_EQ(pushed[2], pushed[0]);
}

TEST(BikeControls, LettingGoOfAKeyKeepsAHeldButtonAndANewSceneLetsGoOfIt) {
    BareBike b;
    b.bc->Race(true);
    b.key(Key::W);
    // Pressed and released with no frame between, so only the button still holds the throttle.
    b.key(Key::W, false);
    EXPECT_TRUE(b.rt.service<PlayerControls>().controls().throttle);
    EXPECT_TRUE(b.bc->isRace());
    b.rt.scenes().registerScene(1, "Next", [](Runtime&) {});
    b.rt.scenes().loadScene(1);
    b.rt.frame(1.0 / 60);
    EXPECT_FALSE(b.rt.service<PlayerControls>().controls().throttle);
}

TEST(BikeDrive, LeanTorqueFollowsRealTimeWhileThrottleFollowsGameTime) {
    struct Reading {
        float leanAir, leanGround, throttle;
    };
    // step() feeds one physics step's worth of real time, so at scale 1.2 the step covers only
    // 1/1.2 of the usual real time. Lean must shrink by that factor, to about 0.83, while throttle
    // must not change.
    auto measure = [](double timeScale) {
        Reading r{};
        {
            // A fresh bike for each reading, so that the spin from the air lean does not mix into
            // the ground lean.
            BareBike b;
            b.rt.setTimeScale(timeScale);
            b.step();
            b.bc->TiltBack(true);
            b.step();
            r.leanAir = b.main->angularVelocity().x;
        }
        {
            BareBike b;
            b.rt.setTimeScale(timeScale);
            b.step();
            b.bc->isBackGround = b.bc->isFrontGround = true;
            b.bc->TiltFront(true);
            b.bc->Race(true);
            b.step();
            r.leanGround = b.main->angularVelocity().x;
            r.throttle = b.back->velocity().z;
        }
        return r;
    };
    Reading at1 = measure(1), at12 = measure(1.2);
    // Leaning back turns the nose up, which is negative as pitch is positive nose down. The size
    // is 200 * 13 = 2600 times kDt squared.
    EXPECT_NEAR(at1.leanAir, -200 * BareBike::kAirTorque * kDt * kDt, 1e-4f);
    EXPECT_GT(at1.leanGround, 0);
    EXPECT_NEAR(at12.leanAir / at1.leanAir, 1 / 1.2, 1e-4);
    EXPECT_NEAR(at12.leanGround / at1.leanGround, 1 / 1.2, 1e-4);
    EXPECT_NEAR(at1.throttle, BareBike::kSpeed * 10 * kDt * kDt, 1e-5f);
    EXPECT_FLOAT_EQ(at12.throttle, at1.throttle);
}

TEST(BikeDrive, ThrottleStopsPushingAtTopSpeed) {
    BareBike b;
    b.step();
    for (Rigidbody* r : {b.main, b.back, b.front}) r->setVelocity({0, 0, 20});
    b.bc->isBackGround = true;
    // Equal to the fixture's maxSpeed of 20: the throttle must already give nothing at the limit,
    // not only beyond it.
    b.bc->currentSpeed = 20;
    b.bc->Race(true);
    b.step();
    EXPECT_FLOAT_EQ(b.back->velocity().z, 20);
}

// ---------------------------------------------------------------- meters

// Steps until the meter's first fill, checking that the fill itself adds no time.
int stepsToFirstFill(BareBike& b, const int& counter, const float& time) {
    int n = 0;
    // counter and time refer to the live fields, so the loop sees each step's change; copies would
    // never move. The limit of 200 ends the loop if the meter never fills.
    while (counter == 0 && n < 200) {
        b.step();
        ++n;
        if (counter == 0) {
            EXPECT_EQ(time, 0);
        }
    }
    return n;
}

TEST(BikeMeters, AirTimeGrowsOnlyAfterTheFirstFillAndStopsAfterTheClear) {
    BareBike b(true);
    int n = stepsToFirstFill(b, b.bc->AirCounter, b.bc->airTime);
    EXPECT_GT(n, 20);
    EXPECT_EQ(b.bc->AirCounter, 1);
    EXPECT_EQ(b.lm->AirTimeCounter->text, "x1");
    EXPECT_FLOAT_EQ(b.bc->airTime, 0);
    // Each step now adds 0.1, so ten make 1.0, both for this flight and for the run's total.
    b.steps(10);
    EXPECT_NEAR(b.bc->airTime, 1.0f, 1e-4f);
    EXPECT_NEAR(b.bc->TotalairTime, 1.0f, 1e-4f);
    EXPECT_TRUE(b.lm->AirTime2->gameObject().activeSelf());

    b.lm->canClear = false;
    b.steps(10);
    EXPECT_NEAR(b.bc->airTime, 1.0f, 1e-4f);
    EXPECT_NEAR(b.bc->TotalairTime, 1.0f, 1e-4f);
}

TEST(BikeMeters, WheelieTimeGrowsOnlyAfterTheFirstFillAndStopsAfterTheClear) {
    BareBike b(true);
    // The strip ends at z = 0, between the back wheel at -0.7 and the front wheel at 0.7, so only
    // the back wheel finds ground.
    b.groundUnderBackWheel();
    b.step();
    ASSERT_TRUE(b.bc->isBackGround);
    ASSERT_FALSE(b.bc->isFrontGround);
    stepsToFirstFill(b, b.bc->wheelieCounter, b.lm->wheelieTime);
    EXPECT_EQ(b.lm->WheelieTimeCounter->text, "x1");
    // The wheelie meter adds 0.05 a step, half the air meter's rate, so it takes twenty steps to
    // reach 1.0.
    b.steps(20);
    EXPECT_NEAR(b.lm->wheelieTime, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(b.bc->airTime, 0);  // a wheel on the ground is no air time

    b.lm->canClear = false;
    b.steps(10);
    EXPECT_NEAR(b.lm->wheelieTime, 1.0f, 1e-4f);
}

TEST(BikeMeters, LandingResetsTheAirMeter) {
    BareBike b(true);
    stepsToFirstFill(b, b.bc->AirCounter, b.bc->airTime);
    b.steps(5);
    ASSERT_GT(b.bc->airTime, 0);
    b.groundUnderBackWheel();
    // The first step still flies on the probes taken before the ground was there, and the second
    // one resets the meter. The total is five steps and then one more, 6 * 0.1 = 0.6.
    b.steps(2);
    EXPECT_EQ(b.bc->airTime, 0);
    EXPECT_EQ(b.bc->AirCounter, 0);
    EXPECT_EQ(b.lm->AirTimeCounter->text, "x0");
    EXPECT_FALSE(b.lm->AirTime2->gameObject().activeSelf());
    // The run's total keeps what was flown, including the step that still saw the last probes.
    EXPECT_NEAR(b.bc->TotalairTime, 0.6f, 1e-4f);
}

TEST(BikeMeters, ADisabledBikeFreezesItsMeters) {
    BareBike b(true);
    stepsToFirstFill(b, b.bc->AirCounter, b.bc->airTime);
    b.bc->setEnabled(false);
    // With the bike enabled, ten steps after the first fill would have brought this to 1.0.
    b.steps(10);
    EXPECT_FLOAT_EQ(b.bc->airTime, 0);
}

// ---------------------------------------------------------------- keys and jump

TEST(BikeKeys, CClearsTheLevelOnlyInADevelopmentSessionOnceNothingCanFail) {
    const struct {
        bool dev, canFail, clears;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dev " << c.dev << " canFail " << c.canFail);
        BareBike b(true);
        // The switch belongs to the shared platform object and not to the bike, so each case sets
        // it for itself.
        GamePlatform::current().setDevKeys(c.dev);
        b.lm->canFail = c.canFail;
        b.rt.input().setKey(Key::C, true);
        b.step();
        EXPECT_EQ(b.lm->canClear, !c.clears);  // a clear takes canClear away
        EXPECT_EQ(b.lm->phase() == RunPhase::Cleared, c.clears);
    }
}

TEST(BikeKeys, JumpNeedsAWheelOnTheGroundAndLiftsEveryBody) {
    for (bool grounded : {false, true}) {
        SCOPED_TRACE(grounded);
        BareBike b;
        GameObject& hip = b.rt.createObject("MainbodyTarget");
        b.bc->MainbodyTarget = &hip;
        b.bc->useHip = true;
        b.bc->jumpPower = 30;
        b.step();
        b.bc->isBackGround = grounded;
        b.bc->Jump();
        // A third of a second for the jump to be applied in full. With no gravity or drag, the
        // speed gained then stays as it is.
        for (int i = 0; i < 20; ++i) b.rt.frame(1.0 / 60);
        // Twice the jump power divided by the body's mass: 60 / 40 = 1.5 for the main body and 60
        // / 6 = 10 for the back wheel.
        const float lift = grounded ? 2 * 30.f / 40 : 0;
        EXPECT_NEAR(b.main->velocity().y, lift, 1e-4f);
        EXPECT_NEAR(b.back->velocity().y, grounded ? 2 * 30.f / 6 : 0, 1e-4f);
    }
}

TEST(BikeKeys, SpaceJumpsOnceEvenInAFrameOfTwoPhysicsSteps) {
    BareBike b;
    b.groundUnderBackWheel();
    GameObject& hip = b.rt.createObject("MainbodyTarget");
    b.bc->MainbodyTarget = &hip;
    b.bc->useHip = true;
    b.bc->jumpPower = 30;
    b.step();
    b.key(Key::Space);
    int64_t before = b.rt.time().physicsStepCount;
    b.rt.frame(2 * Time::kFixedDeltaTime + 1e-9);
    // The test means something only if both steps fell into the one frame while the key was down.
    // A jump on each would give 3.0 below instead of 1.5.
    ASSERT_EQ(b.rt.time().physicsStepCount, before + 2);
    b.key(Key::Space, false);
    for (int i = 0; i < 20; ++i) b.rt.frame(1.0 / 60);
    EXPECT_NEAR(b.main->velocity().y, 2 * 30.f / 40, 1e-4f);
}

}  // namespace
}  // namespace rr::game::test
