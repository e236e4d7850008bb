#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/animator.h"
#include "game/riding/rider_ik.h"
#include "ride_fixture.h"

// Headless rides on the shipped tuning: how the bike feels, measured in real seconds at the riding
// time scale, the way a player holds the keys.
namespace rr::game::test {

// Where the rider's hips are against their target at every physics step.
class HipWatch : public Component {
    RR_COMPONENT(HipWatch)
public:
    RiderIK* ik = nullptr;
    float worst = 0;
    int steps = 0;

protected:
    void fixedUpdate() override {
        ++steps;
        Vec3 hips = ik->Pelvis->transform().position();
        worst = std::max(worst, distance(hips, ik->MainbodyTarget->transform().position()));
    }
};
RR_DESCRIBE(HipWatch, Component) {}

namespace {

constexpr double kFrame = 1.0 / 60;

TEST(RideFeel, TopSpeedComesInAboutThreeSeconds) {
    RideScene s;
    s.frames(30);
    s.key(Key::W, true);
    int frames = s.until([&] { return s.bike().currentSpeed >= 0.95f * s.tuning.maxSpeed; }, 600);
    double seconds = frames * kFrame;
    EXPECT_GT(seconds, 2.3);
    EXPECT_LT(seconds, 3.5);
    s.frames(120);
    EXPECT_LT(s.bike().currentSpeed, s.tuning.maxSpeed * 1.1f);
    EXPECT_TRUE(s.bike().isBackGround && s.bike().isFrontGround);
}

// Full throttle at a 3 m ramp, lean back in the air until the flip is nearly round, then lean forward
// against the spin to come down level.
TEST(RideFeel, LeaningBackOffAMediumRampFlipsTheBikeAndItLandsRiding) {
    RideScene s;
    s.addLevelManager();
    s.ramp(40, 8, 3);
    s.frames(30);
    s.key(Key::W, true);
    bool tookOff = false, landed = false;
    int framesAfterLanding = 0;
    for (int i = 0; i < 900 && framesAfterLanding < 60; ++i) {
        s.frames(1);
        BikeController& b = s.bike();
        bool air = !b.isBackGround && !b.isFrontGround;
        if (air && s.body().position().z > 45) tookOff = true;
        bool nearlyRound = b.backflipCount > 0 || (b.flip && b.x < 150);
        s.key(Key::A, tookOff && !landed && !nearlyRound);
        s.key(Key::D, tookOff && !landed && nearlyRound && air && s.body().angularVelocity().x < 0);
        if (tookOff && b.backflipCount > 0 && b.isBackGround && b.isFrontGround) landed = true;
        if (landed) ++framesAfterLanding;
    }
    ASSERT_TRUE(landed);
    EXPECT_EQ(s.bike().backflipCount, 1);
    EXPECT_EQ(s.bike().frontflipCount, 0);
    EXPECT_GT(s.bike().TotalairTime, 0);
    // A second after touching down the bike rides on, upright, and the rider never hit the ground.
    EXPECT_TRUE(s.bike().isBackGround && s.bike().isFrontGround);
    EXPECT_TRUE(s.bike().x < 15 || s.bike().x > 345) << s.bike().x;
    EXPECT_GT(s.bike().currentSpeed, 10);
    EXPECT_FALSE(s.lm->fail);
}

// Throttle on, and lean back whenever the nose is lower than about 15 degrees up: the front wheel stays
// off the ground for seconds.
TEST(RideFeel, AWheelieHoldsOnFlatGround) {
    RideScene s;
    s.addLevelManager();
    s.frames(30);
    s.key(Key::W, true);
    s.frames(40);
    int streak = 0, longest = 0;
    for (int i = 0; i < 240; ++i) {
        float x = s.bike().x;
        bool noseLow = x < 180 || x > 345;
        s.key(Key::A, noseLow);
        s.frames(1);
        bool wheelie = s.bike().isBackGround && !s.bike().isFrontGround;
        streak = wheelie ? streak + 1 : 0;
        longest = std::max(longest, streak);
    }
    EXPECT_GT(longest * kFrame, 1.5);
    EXPECT_GT(s.lm->wheelieTime, 0);
    EXPECT_FALSE(s.lm->fail);
}

// Lean back held at full throttle lifts the front at once and takes the bike over backwards only after
// well over a second, whether it is still gathering speed or at top speed; a rider who leans forward
// against it once the nose is high holds the wheelie instead.
TEST(RideFeel, HoldingLeanBackLiftsTheFrontAndLoopsOverOnlyAfterWellOverASecond) {
    for (int runUpFrames : {60, 240}) {
        SCOPED_TRACE(testing::Message() << "lean back after " << runUpFrames << " frames of throttle");
        RideScene s;
        s.addLevelManager();
        s.frames(30);
        s.key(Key::W, true);
        s.frames(runUpFrames);
        s.key(Key::A, true);
        int lift = s.until([&] { return !s.bike().isFrontGround; }, 120);
        EXPECT_LT(lift * kFrame, 0.4);
        int over = lift + s.until([&] { return (s.bike().x > 90 && s.bike().x < 270) || s.lm->fail; }, 600);
        EXPECT_GT(over * kFrame, 1.3);
    }
}

TEST(RideFeel, LeaningForwardHoldsTheWheelieThatLeaningBackLifted) {
    RideScene s;
    s.addLevelManager();
    s.frames(30);
    s.key(Key::W, true);
    s.frames(120);
    int wheelie = 0;
    for (int i = 0; i < 60 * 6; ++i) {
        float noseUp = s.bike().x > 180 ? 360 - s.bike().x : -s.bike().x;
        s.key(Key::A, noseUp < 15);
        s.key(Key::D, noseUp > 35);
        s.frames(1);
        if (s.bike().isBackGround && !s.bike().isFrontGround) ++wheelie;
    }
    EXPECT_GT(wheelie * kFrame, 5.5);
    EXPECT_FALSE(s.lm->fail);
}

// The springs carry the bike at rest a little below the axle drop they were built at, and a flat drop
// from 5 m sits down on them without the wheels leaving the ground again.
TEST(RideFeel, TheSuspensionCarriesTheBikeAndSoaksUpADrop) {
    RideScene s;
    s.frames(60);
    auto gap = [&] { return s.body().position().y - s.rig.backWheel->position().y; };
    const float rest = gap();
    EXPECT_GT(rest, 0.27f);
    EXPECT_LT(rest, 0.3f);
    for (Rigidbody* r : {s.rig.mainBody, s.rig.backWheel, s.rig.frontWheel}) r->setPosition(r->position() + Vec3{0, 5, 0});
    bool touched = false;
    int bounces = 0;
    for (int i = 0; i < 180; ++i) {
        s.frames(1);
        bool down = s.bike().isBackGround || s.bike().isFrontGround;
        if (touched && !down) ++bounces;
        touched = touched || down;
    }
    EXPECT_TRUE(touched);
    EXPECT_EQ(bounces, 0);
    EXPECT_NEAR(gap(), rest, 0.01f);
}

TEST(RiderBody, TwoBoneLimbsReachWhatTheyCanAndStretchTowardTheRest) {
    const struct {
        Vec3 target;
        bool reachable;
    } cases[] = {{{0, -0.5f, 0.2f}, true}, {{0.3f, 0.1f, 0.3f}, true}, {{0, -2, 0}, false}, {{0, 0, 0.01f}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x << "," << c.target.y << "," << c.target.z);
        Vec3 end;
        Vec3 mid = solveTwoBone({0, 0, 0}, c.target, 0.4f, 0.4f, {0, 0, 1}, end);
        EXPECT_NEAR(distance({0, 0, 0}, mid), 0.4f, 1e-3f);
        EXPECT_NEAR(distance(mid, end), 0.4f, 1e-3f);
        if (c.reachable) {
            EXPECT_LT(distance(end, c.target), 1e-3f);
        } else {
            EXPECT_NEAR(end.length(), 0.8f, 1e-3f);
        }
    }
}

TEST(RiderBody, RidesOnItsTargetsAsAKinematicRagdollAndFallsLooseWhenReleased) {
    RideScene s;
    s.frames(60);
    RiderIK& ik = *s.rig.ik;
    EXPECT_GE(s.rig.ragdoll.size(), 10u);
    for (Rigidbody* rb : s.rig.ragdoll) EXPECT_TRUE(rb->isKinematic());
    Vec3 hips = ik.MainbodyTarget->transform().position();
    EXPECT_LT(distance(ik.Pelvis->transform().position(), hips), 0.2f);
    // The forearm ends on the grip.
    Transform& fa = ik.LeftForearm->transform();
    Vec3 wrist = fa.position() + fa.forward() * (ik.forearmLength * 0.5f);
    EXPECT_LT(distance(wrist, ik.LeftHandTarget->transform().position()), 0.02f);

    // Leaning back moves the hips back along the bike, and the rider with them (the bike held still, as
    // leaning back at a standstill would loop it over).
    s.body().setIsKinematic(true);
    float before = ik.Pelvis->transform().position().z - s.body().position().z;
    s.key(Key::A, true);
    s.frames(30);
    float after = ik.Pelvis->transform().position().z - s.body().position().z;
    EXPECT_LT(after, before - 0.05f);
    s.key(Key::A, false);
    s.body().setIsKinematic(false);

    // A crash: the level manager switches the IK off and lets the ragdoll go.
    ik.setEnabled(false);
    for (Rigidbody* rb : s.rig.ragdoll) rb->setIsKinematic(false);
    s.key(Key::W, true);
    s.frames(120);
    EXPECT_GT(distance(ik.Pelvis->transform().position(), ik.MainbodyTarget->transform().position()), 1.0f);
    EXPECT_LT(ik.Pelvis->transform().position().y, 0.6f);  // it lies on the ground
    // ...in one piece: the joints hold each part at its neighbour.
    auto start = [](const Ref<GameObject>& part, float length) {
        Transform& t = part->transform();
        return t.position() - t.forward() * (length * 0.5f);
    };
    auto end = [](const Ref<GameObject>& part, float length) {
        Transform& t = part->transform();
        return t.position() + t.forward() * (length * 0.5f);
    };
    EXPECT_LT(distance(end(ik.LeftThigh, ik.thighLength), start(ik.LeftShin, ik.shinLength)), 0.05f);
    EXPECT_LT(distance(end(ik.RightUpperArm, ik.upperArmLength), start(ik.RightForearm, ik.forearmLength)), 0.05f);
}

// Below 60 frames a second a frame takes two physics steps; the bike moves on between them, and the
// rider's bodies must be on it for the second step too (trailing, they knocked the steel ball out of
// its tray).
TEST(RiderBody, StaysOnTheBikeForEveryStepOfASlowFrame) {
    RideScene s;
    s.key(Key::W, true);
    s.frames(240);
    ASSERT_GT(s.bike().currentSpeed, 0.8f * s.tuning.maxSpeed);
    HipWatch* watch = nullptr;
    s.rt.batch([&] {
        watch = &s.rt.createObject("HipWatch").addComponent<HipWatch>();
        watch->ik = s.rig.ik;
    });
    for (int i = 0; i < 30; ++i) s.rt.frame(1.0 / 30);
    EXPECT_GE(watch->steps, 58);
    EXPECT_LT(watch->worst, 0.2f);
}

TEST(RiderBody, TheWonPoseRaisesTheArmsOnceTheIkIsOff) {
    RideScene s;
    s.frames(30);
    RiderIK& ik = *s.rig.ik;
    auto handsOverHead = [&] {
        Transform& f = ik.RightForearm->transform();
        return (f.position() + f.forward() * (ik.forearmLength * 0.5f)).y > ik.Head->transform().position().y;
    };
    EXPECT_FALSE(handsOverHead());
    ik.setEnabled(false);
    s.rig.animator->setBool("won", true);
    s.frames(60);
    EXPECT_TRUE(handsOverHead());
}

}  // namespace
}  // namespace rr::game::test
