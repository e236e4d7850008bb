/*
 * Checks the physics engine's behaviour through small scenes: forces, bodies, materials, triggers,
 * contacts, queries, joints and fields read by name. A test builds a PhysicsScene, sets up bodies,
 * advances by fixed steps of 0.02 s and compares the result with a value worked out by hand.
 * Recorder components log callbacks where the order or number of events matters. Some checks come
 * before a step on purpose, because setters, queries and exits must take effect at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace rr::test {

// Recorder is declared in the shared fixture header; its description is given here, in the same
// namespace as the class.
RR_DESCRIBE(Recorder, Component) {}

namespace {

// One push of 10 along x, as a force or a torque, and the speed it should leave behind.
struct ForceCase {
    const char* name;
    bool torque;
    ForceMode mode;
    float mass;
    float expected;  // velocity (or angular velocity) along x after one step
};

// A sphere of radius 0.5 has inertia 0.4 m r^2 = 0.1 m about every axis.
TEST(PhysicsForces, EachModeChangesVelocityByTheTextbookAmountInOneStep) {
    const float dt = float(Time::kFixedDeltaTime);
    // Force scales with time and divides by mass: 10 * 0.02 / 4 = 0.05. Acceleration ignores mass,
    // impulse ignores time, and velocity change ignores both. Torques use inertia in place of
    // mass: for mass 4 it is 0.4, so an angular impulse of 10 gives 25.
    const ForceCase cases[] = {
        {"force m1", false, ForceMode::Force, 1, 10 * dt},
        {"force m4", false, ForceMode::Force, 4, 10 * dt / 4},
        {"acceleration m1", false, ForceMode::Acceleration, 1, 10 * dt},
        {"acceleration m4", false, ForceMode::Acceleration, 4, 10 * dt},
        {"impulse m1", false, ForceMode::Impulse, 1, 10},
        {"impulse m4", false, ForceMode::Impulse, 4, 10.f / 4},
        {"velocity change m1", false, ForceMode::VelocityChange, 1, 10},
        {"velocity change m4", false, ForceMode::VelocityChange, 4, 10},
        {"torque m1", true, ForceMode::Force, 1, 10 * dt / 0.1f},
        {"torque m4", true, ForceMode::Force, 4, 10 * dt / 0.4f},
        {"angular acceleration m4", true, ForceMode::Acceleration, 4, 10 * dt},
        {"angular impulse m4", true, ForceMode::Impulse, 4, 10 / 0.4f},
        {"angular velocity change m4", true, ForceMode::VelocityChange, 4, 10},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        Rigidbody& rb = s.body<SphereCollider>("Ball", {0, 5, 0}, c.mass);
        // Gravity and angular drag would add their own change to the one being measured.
        rb.useGravity = false;
        rb.angularDrag = 0;
        if (c.torque)
            rb.addTorque({10, 0, 0}, c.mode);
        else
            rb.addForce({10, 0, 0}, c.mode);
        s.step();
        Vec3 v = c.torque ? rb.angularVelocity() : rb.velocity();
        // The tolerance grows with the expected value, so 25 is allowed 0.0025, while values below
        // 1 keep a fixed 0.0001.
        EXPECT_NEAR(v.x, c.expected, 1e-4f * std::max(1.f, std::fabs(c.expected)));
        EXPECT_NEAR(v.y, 0, 1e-6f);
    }
}

TEST(PhysicsForces, RelativeForceAndTorqueUseTheBodysAxes) {
    PhysicsScene s;
    Rigidbody& rb = s.body<SphereCollider>("Ball", {0, 5, 0}, 1, Quat::euler(0, 90, 0));
    rb.useGravity = false;
    rb.angularDrag = 0;
    rb.addRelativeForce({0, 0, 1}, ForceMode::VelocityChange);  // local forward is world +x
    rb.addRelativeTorque({1, 0, 0}, ForceMode::VelocityChange);  // local right is world -z
    // No step has run: a velocity change shows in the body's velocity immediately.
    EXPECT_NEAR(rb.velocity().x, 1, 1e-5f);
    EXPECT_NEAR(rb.angularVelocity().z, -1, 1e-5f);
}

TEST(PhysicsBodies, AFallingBoxComesToRestOnAStaticBox) {
    PhysicsScene s;
    s.staticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody& box = s.body("Crate", {0, 3, 0});
    // 150 steps are 3 s, while the 2.5 m drop takes about 0.7 s, which leaves time to settle. The
    // unit box then rests with its centre 0.5 above the ground's top at y = 0.
    s.step(150);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(box.velocity().length(), 0.01f);
    EXPECT_NEAR(box.transform().position().x, 0, 1e-3f);
    // Bodies never fall asleep: one at rest still answers a push.
    box.addForce({0, 0, 1}, ForceMode::VelocityChange);
    // Without friction, 1 m/s for 0.2 s would cover 0.2 m; the 0.05 asked for leaves room for
    // friction.
    s.step(10);
    EXPECT_GT(box.transform().position().z, 0.05f);
}

TEST(PhysicsBodies, MaterialsCombineFrictionAndBounciness) {
    // Material values are friction, bounciness, then how each combines. Averaging 0 and 0.3 gives
    // 0.15, too little to hold on the slope. In the minimum case an average of 0 and 1 would give
    // 0.5 and hold, so the crate's own rule must prevail. Maximum keeps a bounciness of 1 against
    // dead ground, while multiplying gives 0.
    struct Case {
        const char* name;
        PhysicMaterial crate, ground;
        bool travels;  // ends more than a metre downhill
        bool bounces;
    } cases[] = {
        {"grippy", {1, 0}, {1, 0}, false, false},
        {"ice on grippy, averaged", {0, 0}, {0.3f, 0}, true, false},
        {"ice on grippy, minimum wins over average", {0, 0, PhysicMaterialCombine::Minimum}, {1, 0}, true, false},
        {"rubber, maximum bounce: hops downhill", {1, 1, PhysicMaterialCombine::Average, PhysicMaterialCombine::Maximum}, {1, 0}, true, true},
        {"rubber on dead ground, multiplied", {1, 1, PhysicMaterialCombine::Average, PhysicMaterialCombine::Multiply}, {1, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        // A 20 degree incline: friction 0.36 or more holds a box still.
        s.staticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}, Quat::euler(20, 0, 0)).getComponent<BoxCollider>()->setMaterial(c.ground);
        Rigidbody& crate = s.body("Crate", {0, 1.5f, 0});
        crate.gameObject().getComponent<BoxCollider>()->setMaterial(c.crate);
        // Turned to match the incline so that the crate lands flat and its corners do not start a
        // tumble.
        crate.setRotation(Quat::euler(20, 0, 0));
        float highest = 0;
        bool landed = false;
        for (int i = 0; i < 100; ++i) {
            s.step();
            float y = crate.transform().position().y;
            // Upward speed appears only after a rebound. Height is tracked from then on, so the
            // starting height does not count as a bounce; without a rebound, highest stays 0.
            if (crate.velocity().y > 0.5f) landed = true;
            if (landed) highest = std::max(highest, y);
        }
        EXPECT_EQ(crate.transform().position().z > 1.f, c.travels);
        EXPECT_EQ(highest > 0.9f, c.bounces);
    }
}

TEST(PhysicsBodies, DragDividesVelocityEachStepAndStopsTheBodyWithinASecond) {
    PhysicsScene s;
    Rigidbody& rb = s.body<SphereCollider>("Ball", {0, 5, 0});
    rb.useGravity = false;
    rb.drag = 20;
    rb.setVelocity({10, 0, 0});
    s.step();
    // Each step divides the velocity by 1 + drag * dt = 1.4, so 10 becomes about 7.14 after one
    // step and 10 / 1.4^50, about 5e-7, after fifty.
    EXPECT_NEAR(rb.velocity().x, 10 / (1 + 20 * 0.02f), 1e-4f);
    s.step(49);
    EXPECT_NEAR(rb.velocity().x, 10 / std::pow(1.4f, 50.f), 1e-6f);
    EXPECT_LT(rb.velocity().length(), 1e-4f);
    float x = rb.transform().position().x;
    // With so little speed left, ten more steps must not move the ball measurably.
    s.step(10);
    EXPECT_NEAR(rb.transform().position().x, x, 1e-4f);
}

TEST(PhysicsBodies, GravityCanBeSwitchedOffAndFreezingAxesHoldsThem) {
    PhysicsScene s;
    Rigidbody& floating = s.body<SphereCollider>("Floating", {0, 5, 0});
    floating.useGravity = false;
    Rigidbody& frozen = s.body<SphereCollider>("Frozen", {3, 5, 0});
    // The push along x and the torque below show that the constraint blocks the frozen axes and
    // leaves x free.
    frozen.setConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    frozen.addForce({1, 0, 0}, ForceMode::VelocityChange);
    frozen.addTorque({0, 0, 5}, ForceMode::VelocityChange);
    // 25 steps are 0.5 s, so 1 m/s carries the frozen ball from x = 3 to 3.5.
    s.step(25);
    EXPECT_FLOAT_EQ(floating.transform().position().y, 5);
    EXPECT_FLOAT_EQ(frozen.transform().position().y, 5);
    EXPECT_NEAR(frozen.transform().position().x, 3.5f, 1e-3f);
    EXPECT_EQ(frozen.angularVelocity(), Vec3{});

    frozen.setConstraints(RigidbodyConstraints::None);
    // Once released, gravity acts again: half a second drops it by more than a metre.
    s.step(25);
    EXPECT_LT(frozen.transform().position().y, 4.5f);
}

TEST(PhysicsBodies, KinematicSwitchKeepsThePoseAndKinematicBodiesFollowTheirTransform) {
    PhysicsScene s;
    Rigidbody& rb = s.body("Crate", {0, 5, 0});
    rb.setVelocity({0, -3, 0});
    s.step(10);
    Vec3 before = rb.transform().position();
    // The falling crate must stop where it is, with its velocity cleared and not kept for later.
    rb.setIsKinematic(true);
    s.step(10);
    EXPECT_EQ(rb.transform().position(), before);
    EXPECT_EQ(rb.velocity(), Vec3{});

    rb.transform().setPosition({2, 6, 0});  // moving a kinematic body's transform moves the body
    s.step();
    EXPECT_NEAR(rb.position().x, 2, 1e-5f);
    EXPECT_TRUE(s.world.checkSphere({2, 6, 0}, 0.1f));

    rb.movePosition({2, 6, 1});  // travels during the step, with the velocity that takes
    s.step();
    EXPECT_NEAR(rb.transform().position().z, 1, 1e-5f);
    // One metre in a single 0.02 s step is 50 m/s. A transform change places the body, whereas
    // movePosition gives it this velocity.
    EXPECT_NEAR(rb.velocity().z, 1 / 0.02f, 1e-2f);
    rb.transform().setPosition({2, 6, 0});
    s.step();

    // Back to dynamic from rest: the 50 m/s of the earlier move must not reappear here.
    rb.setIsKinematic(false);
    EXPECT_EQ(rb.transform().position(), (Vec3{2, 6, 0}));
    EXPECT_EQ(rb.velocity(), Vec3{});
    s.step();
    EXPECT_LT(rb.transform().position().y, 6.f);
    // One step of gravity moves it by 9.81 * 0.02^2, about 0.004 m, so it has begun to fall but is
    // still above 5.99.
    EXPECT_GT(rb.transform().position().y, 5.99f);
}

TEST(PhysicsBodies, BodiesBelowAMovingBodyFollowItOnlyWhenKinematic) {
    PhysicsScene s;
    GameObject& bikeObject = s.object("Bike", {0, 5, 0});
    // Makes a body of its own on a child object, so the hierarchy and the simulation could both
    // try to move it.
    auto child = [&](const char* name, Vec3 local, bool kinematic) -> Rigidbody& {
        GameObject& go = s.rt.createObject(name, &bikeObject.transform());
        go.transform().setLocalPosition(local);
        go.addComponent<SphereCollider>().radius = 0.2f;
        Rigidbody& rb = go.addComponent<Rigidbody>();
        rb.setIsKinematic(kinematic);
        return rb;
    };
    Rigidbody& bone = child("Bone", {0, 1, 0}, true);
    Rigidbody& loose = child("Loose", {2, 0, 0}, false);
    // The parent's body enters the world after its children's.
    bikeObject.addComponent<BoxCollider>();
    Rigidbody& bike = bikeObject.addComponent<Rigidbody>();
    bike.useGravity = false;
    bike.setVelocity({0, 0, 2});
    // 2 m/s for 0.5 s moves the bike 1 m.
    s.step(25);
    EXPECT_NEAR(bike.transform().position().z, 1, 1e-3f);
    // The tolerance covers one step of bike travel, 2 * 0.02 = 0.04 m, by which the bone may trail
    // its parent.
    EXPECT_NEAR(bone.position().z, 1, 0.05f);  // placed from its transform at each step
    EXPECT_NEAR(loose.position().z, 0, 1e-3f);  // simulated in the world, not dragged along
    EXPECT_LT(loose.position().y, 4.5f);
    // The loose body's transform is a child of the moving bike, yet its world position must still
    // match the simulated one.
    Vec3 d = loose.transform().position() - loose.position();
    EXPECT_LT(d.length(), 1e-4f);
}

TEST(PhysicsBodies, SettingPositionAndRotationPlacesTheBodyAtOnce) {
    PhysicsScene s;
    Rigidbody& rb = s.body("Bike", {0, 5, 0});
    s.step(20);
    // Clears the speed gained in the fall, so that the step after the move cannot carry the box
    // away.
    rb.setVelocity({});
    rb.setAngularVelocity({});
    rb.setPosition({0, 10, 4});
    rb.setRotation(Quat::euler(0, 90, 0));
    EXPECT_EQ(rb.transform().position(), (Vec3{0, 10, 4}));
    // The query runs before any step, so both the transform and the collision world must already
    // have the new pose.
    EXPECT_TRUE(s.world.checkSphere({0, 10, 4}, 0.1f));
    EXPECT_FALSE(s.world.checkSphere({0, 5, 0}, 0.1f));
    s.step();
    EXPECT_NEAR(rb.transform().position().z, 4, 1e-5f);
    EXPECT_NEAR(rb.transform().eulerAngles().y, 90, 1e-3f);
}

TEST(PhysicsBodies, StaticCollidersStayPutUnlessTheyFollowTheirTransform) {
    PhysicsScene s;
    GameObject& piece = s.staticBox("Piece", {0, 0, 0}, {1, 1, 1});
    GameObject& prop = s.staticBox("Prop", {5, 0, 0}, {1, 1, 1});
    // The only difference between the two boxes: the prop's collider is updated from its transform
    // at a step, the piece's is not.
    prop.getComponent<BoxCollider>()->followsTransform = true;
    s.step();
    piece.transform().setPosition({0, 3, 0});
    prop.transform().setPosition({5, 3, 0});
    s.step();
    EXPECT_TRUE(s.world.checkSphere({0, 0, 0}, 0.1f));
    EXPECT_TRUE(s.world.checkSphere({5, 3, 0}, 0.1f));
    EXPECT_FALSE(s.world.checkSphere({5, 0, 0}, 0.1f));
    // Moves the static collider on request; the query right after sees it without a step.
    piece.getComponent<BoxCollider>()->syncTransform();
    EXPECT_TRUE(s.world.checkSphere({0, 3, 0}, 0.1f));
}

TEST(PhysicsBodies, CentreOfMassDefaultsToTheCollidersAndCanBeSet) {
    PhysicsScene s;
    GameObject& go = s.object("Body", {0, 5, 0});
    GameObject& part = s.rt.createObject("Part", &go.transform());
    part.transform().setLocalPosition({0, 0, 2});
    part.addComponent<SphereCollider>();
    go.addComponent<SphereCollider>();
    Rigidbody& rb = go.addComponent<Rigidbody>();
    // Brings the new bodies into the world without advancing time, so the pose is still the one
    // set above.
    s.world.flushPending();
    // Two equal spheres at z = 0 and z = 2 balance at z = 1. The child object's collider counts
    // towards the parent's body.
    EXPECT_NEAR(rb.centerOfMass().z, 1, 1e-5f);
    EXPECT_EQ(rb.colliders().size(), 2u);
    rb.setCenterOfMass({0, -0.5f, 0});
    // The offset is in the body's space: 5 - 0.5 = 4.5, while the transform itself stays put.
    EXPECT_NEAR(rb.worldCenterOfMass().y, 4.5f, 1e-5f);
    EXPECT_EQ(rb.transform().position(), (Vec3{0, 5, 0}));
    // A push at the centre of mass does not turn the body.
    rb.useGravity = false;
    rb.addForceAtPosition({0, 0, 5}, rb.worldCenterOfMass(), ForceMode::Impulse);
    s.step(5);
    EXPECT_LT(rb.angularVelocity().length(), 1e-5f);
    EXPECT_GT(rb.velocity().z, 0.f);
}

// ---------------------------------------------------------------- triggers and contacts

TEST(PhysicsTriggers, EnterAndExitFireOncePerCrossing) {
    PhysicsScene s;
    GameObject& zone = s.staticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone.getComponent<BoxCollider>()->setIsTrigger(true);
    auto& zoneLog = zone.addComponent<Recorder>();
    Rigidbody& rider = s.body<SphereCollider>("Rider", {-5, 0, 0});
    rider.setIsKinematic(true);
    auto& riderLog = rider.gameObject().addComponent<Recorder>();
    // The second pass negates x, so it starts at 5, where the first ended, and goes back without a
    // jump. The sphere's radius of 0.5 makes it touch the zone between x = -1.5 and 1.5, many
    // steps per crossing, yet each crossing may log one enter and one exit.
    for (int pass = 0; pass < 2; ++pass)
        for (float x = -5; x <= 5; x += 0.25f) {
            rider.transform().setPosition({pass == 0 ? x : -x, 0, 0});
            s.step();
        }
    EXPECT_EQ(zoneLog.events, (std::vector<std::string>{"trigger+ Rider", "trigger- Rider", "trigger+ Rider", "trigger- Rider"}));
    EXPECT_EQ(riderLog.events, (std::vector<std::string>{"trigger+ Zone", "trigger- Zone", "trigger+ Zone", "trigger- Zone"}));
}

TEST(PhysicsTriggers, AColliderInsideTwoTriggersGetsBothAndLeavesThemWhenDisabled) {
    PhysicsScene s;
    for (const char* n : {"ZoneA", "ZoneB"}) s.staticBox(n, {0, 0, 0}, {2, 2, 2}).getComponent<BoxCollider>()->setIsTrigger(true);
    Rigidbody& rider = s.body<SphereCollider>("Rider", {0, 0, 0});
    rider.useGravity = false;
    auto& log = rider.gameObject().addComponent<Recorder>();
    auto& zoneLog = s.rt.find("ZoneB")->addComponent<Recorder>();
    // Three steps with no movement: staying inside must not repeat the enter events.
    s.step(3);
    EXPECT_EQ(log.events, (std::vector<std::string>{"trigger+ ZoneA", "trigger+ ZoneB"}));

    // The exits arrive during this call, on both sides, as the checks below run before the next
    // step.
    rider.gameObject().getComponent<SphereCollider>()->setEnabled(false);
    EXPECT_EQ(log.count("trigger- ZoneA"), 1);
    EXPECT_EQ(zoneLog.count("trigger- Rider"), 1);
    s.step(3);
    // Two enters and two exits, so the later steps deliver nothing a second time.
    EXPECT_EQ(log.events.size(), 4u);

    rider.gameObject().getComponent<SphereCollider>()->setEnabled(true);
    s.step();
    EXPECT_EQ(zoneLog.count("trigger+ Rider"), 2);
    // From here only the zone's log is read, since the rider's own Recorder goes with its object.
    s.rt.destroy(rider.gameObject());  // a destroyed collider leaves too
    s.step();
    EXPECT_EQ(zoneLog.count("trigger- Rider"), 2);
}

TEST(PhysicsTriggers, DeactivatingTheTriggerObjectDeliversTheExit) {
    PhysicsScene s;
    GameObject& zone = s.staticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone.getComponent<BoxCollider>()->setIsTrigger(true);
    Rigidbody& rider = s.body<SphereCollider>("Rider", {0, 0, 0});
    rider.setIsKinematic(true);
    auto& log = rider.gameObject().addComponent<Recorder>();
    s.step();
    // As with disabling a collider, the exit is delivered within the call and not at the next
    // step.
    zone.setActive(false);
    EXPECT_EQ(log.events, (std::vector<std::string>{"trigger+ Zone", "trigger- Zone"}));
    EXPECT_FALSE(s.world.checkSphere({0, 0, 0}, 0.1f, layerBit(5)));
}

TEST(PhysicsContacts, ContactsReportTheOtherObjectTagAndPointsAndReachTheBodyObject) {
    PhysicsScene s;
    GameObject& ground = s.staticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    ground.tag = "Wood";
    auto& groundLog = ground.addComponent<Recorder>();
    GameObject& bike = s.object("Bike", {0, 1, 0});
    // The wheel has a collider but no Rigidbody, so it belongs to the bike's body. Its contacts go
    // to both objects, while the ground is told of the wheel, the object that holds the collider.
    GameObject& wheel = s.rt.createObject("Wheel", &bike.transform());
    wheel.transform().setLocalPosition({0, -0.5f, 0});
    wheel.addComponent<SphereCollider>().radius = 0.25f;
    bike.addComponent<Rigidbody>();
    auto& bikeLog = bike.addComponent<Recorder>();
    auto& wheelLog = wheel.addComponent<Recorder>();
    s.step(40);
    EXPECT_EQ(groundLog.events, (std::vector<std::string>{"contact+ Wheel"}));
    EXPECT_EQ(bikeLog.events, (std::vector<std::string>{"contact+ Ground"}));
    EXPECT_EQ(wheelLog.events, bikeLog.events);
    const Collision& c = bikeLog.collisions.at(0);
    EXPECT_EQ(c.collider->gameObject().tag, "Wood");
    // The ground is static, so there is no body to report.
    EXPECT_EQ(c.rigidbody, nullptr);
    // The speed is the one at impact, before the contact stops the bike: a 0.25 m fall gives about
    // 2.2 m/s downward.
    EXPECT_LT(c.relativeVelocity.y, -1.f);
    ASSERT_GE(c.contactCount, 1);
    EXPECT_NEAR(c.contacts[0].point.y, 0, 0.05f);
    // The normal points from the ground towards the object receiving the callback.
    EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3f);

    // Throws the bike clear of the ground so that the contact ends and both sides log the exit.
    bike.getComponent<Rigidbody>()->setVelocity({0, 8, 0});
    s.step(10);
    EXPECT_EQ(bikeLog.events.back(), "contact- Ground");
    EXPECT_EQ(groundLog.events.back(), "contact- Wheel");
}

TEST(PhysicsContacts, IgnoredLayerPairsPassThrough) {
    PhysicsScene s;
    GameObject& ground = s.staticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    ground.layer = 3;
    Rigidbody& ghost = s.body("Ghost", {0, 1, 0});
    ghost.gameObject().layer = 4;
    s.world.ignoreLayerCollision(3, 4);
    // In one second the ghost falls almost 5 m, well below the underside of the ground at y = -1.
    s.step(50);
    EXPECT_LT(ghost.transform().position().y, -1.f);
}

// ---------------------------------------------------------------- queries

TEST(PhysicsQueries, CheckSphereHonoursTheMaskAndIgnoresTriggers) {
    PhysicsScene s;
    s.staticBox("Ground", {0, -0.5f, 0}, {10, 1, 10}).layer = 8;
    s.staticBox("Wall", {20, 0, 0}, {1, 4, 4}).layer = 9;
    GameObject& zone = s.staticBox("Zone", {-20, 0, 0}, {4, 4, 4});
    zone.layer = 8;
    zone.getComponent<BoxCollider>()->setIsTrigger(true);
    Rigidbody& ball = s.body<SphereCollider>("Ball", {40, 0, 0});
    // Keeps gravity from moving the ball, so the cases can rely on its centre at y = 0.
    ball.setIsKinematic(true);
    ball.gameObject().layer = 9;

    // Radii are chosen just either side of contact. The ball's top is at 0.5: a sphere at 0.7
    // reaches down to 0.45 with radius 0.25, a hit, but to 0.55 with 0.15, a miss.
    struct Case {
        Vec3 at;
        float r;
        uint32_t mask;
        bool hit;
    } cases[] = {
        {{0, 0.2f, 0}, 0.3f, layerBit(8), true},
        {{0, 0.2f, 0}, 0.3f, layerBit(9), false},
        {{0, 0.4f, 0}, 0.3f, layerBit(8), false},  // just above the ground
        {{20, 0, 0}, 0.3f, layerBit(8) | layerBit(9), true},
        {{-20, 0, 0}, 1.f, kAllLayers, false},  // inside the trigger only
        {{40, 0.7f, 0}, 0.25f, layerBit(9), true},  // a body's collider
        {{40, 0.7f, 0}, 0.15f, layerBit(9), false},
    };
    // No step comes first, so the queries must see colliders that were only just created.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " r " << c.r << " mask " << c.mask);
        EXPECT_EQ(s.world.checkSphere(c.at, c.r, c.mask), c.hit);
    }
}

TEST(PhysicsQueries, IdenticalStaticPiecesShareOneShape) {
    PhysicsScene s;
    // One mesh object is handed to all the ramps, which is what lets them share a shape.
    auto mesh = std::make_shared<CollisionMesh>(CollisionMesh{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 1}});
    for (int i = 0; i < 50; ++i) {
        s.staticBox("Piece", {0, 0, float(i) * 2}, {4, 1, 2});
        s.object("Ramp", {5, 0, float(i)}).addComponent<MeshCollider>().mesh = mesh;
    }
    s.staticBox("Odd", {9, 0, 0}, {4, 1, 3});
    s.world.flushPending();
    // 50 boxes, 50 ramps and the odd box make 101 static colliders, but just three different
    // shapes: the common box, the mesh and the odd box.
    EXPECT_EQ(s.world.staticCount(), 101u);
    EXPECT_EQ(s.world.sharedShapeCount(), 3u);
}

TEST(PhysicsQueries, CheckSphereAndRaycastSeeTriangleMeshesAndShapes) {
    PhysicsScene s;
    auto ramp = std::make_shared<CollisionMesh>();
    ramp->vertices = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
    // Both triangles are wound so that their normals point up, which the ray's hit normal confirms
    // below.
    ramp->indices = {0, 2, 1, 0, 3, 2};
    GameObject& piece = s.object("Ramp", {0, 0, 0});
    piece.addComponent<MeshCollider>().mesh = ramp;
    s.object("Pillar", {5, 0, 0}).addComponent<CapsuleCollider>();
    s.object("Drum", {-5, 0, 0}).addComponent<CylinderCollider>();
    EXPECT_TRUE(s.world.checkSphere({1, 0.2f, 1}, 0.3f));
    EXPECT_FALSE(s.world.checkSphere({1, 0.4f, 1}, 0.3f));
    EXPECT_TRUE(s.world.checkSphere({5, 1.2f, 0}, 0.3f));  // capsule cap reaches y = 1
    EXPECT_FALSE(s.world.checkSphere({5, 1.4f, 0}, 0.3f));
    // The drum's side is at x = -5.5. A sphere of radius 0.2 centred at -5.6 overlaps it, while
    // one at -5.8 reaches only -5.6.
    EXPECT_TRUE(s.world.checkSphere({-5.6f, 0, 0}, 0.2f));
    EXPECT_FALSE(s.world.checkSphere({-5.8f, 0, 0}, 0.2f));

    RaycastHit hit;
    ASSERT_TRUE(s.world.raycast({1, 5, 1}, Vec3::down(), 10, kAllLayers, hit));
    EXPECT_EQ(&hit.collider->gameObject(), &piece);
    EXPECT_NEAR(hit.distance, 5, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    // The ramp is 5 m below the ray's start, so a 4 m ray ends above it.
    EXPECT_FALSE(s.world.raycast({1, 5, 1}, Vec3::down(), 4));
    EXPECT_FALSE(s.world.raycast({1, 5, 1}, Vec3::down(), 10, layerBit(7)));
}

// ---------------------------------------------------------------- joints

TEST(PhysicsJoints, ABikeOnHingedWheelsRollsDownASlopeAndAFrozenXHoldsIt) {
    // Upright riding: without the frozen turns a two-wheeler simply falls on its side.
    const int upright = RigidbodyConstraints::FreezeRotationY | RigidbodyConstraints::FreezeRotationZ;
    // The same slope is ridden with and without x frozen, so the free run proves that the sideways
    // tilt does push the bike.
    for (int freeze : {upright, upright | RigidbodyConstraints::FreezePositionX}) {
        SCOPED_TRACE(freeze);
        PhysicsScene s;
        // Downhill toward +z, and tipped sideways so that an unfrozen bike drifts along x.
        s.staticBox("Slope", {0, -0.5f, 0}, {6, 1, 60}, Quat::euler(10, 0, -8));
        Bike bike = buildBike(s, {0, 0.1f, 0}, freeze);
        s.step(150);
        EXPECT_GT(bike.body->transform().position().z, 2.f);
        EXPECT_GT(bike.back->velocity().z, 1.f);
        EXPECT_GT(bike.back->angularVelocity().x, 1.f);  // rolling, not sliding
        float drift = std::fabs(bike.body->transform().position().x);
        // The flag under test decides which way the drift check goes.
        if (freeze & RigidbodyConstraints::FreezePositionX)
            EXPECT_LT(drift, 1e-4f);
        else
            EXPECT_GT(drift, 0.05f);
        // The wheels stay on their axles.
        EXPECT_NEAR(distance(bike.back->position(), bike.front->position()), 1.2f, 0.02f);
    }
}

TEST(PhysicsJoints, HingeMotorSpinsAndSpringReturnsToTarget) {
    PhysicsScene s;
    Rigidbody& wheel = s.body<SphereCollider>("Wheel", {0, 5, 0});
    wheel.useGravity = false;
    wheel.angularDrag = 0;
    // No connected body is set, so the hinge ties the wheel to a fixed point in the world, and its
    // height must not change.
    auto& hinge = wheel.gameObject().addComponent<HingeJoint>();
    hinge.axis = {1, 0, 0};
    hinge.useMotor = true;
    hinge.motor = {180, 100};
    s.step(20);
    // The motor's target is in degrees per second and the body's velocity in radians: 180 degrees
    // is pi. The hinge's own reading is in degrees again.
    EXPECT_NEAR(wheel.angularVelocity().x, kPi, 1e-2f);
    EXPECT_NEAR(hinge.velocity(), 180, 1);
    EXPECT_NEAR(wheel.transform().position().y, 5, 1e-3f);

    hinge.useMotor = false;
    hinge.useSpring = true;
    hinge.spring = {20, 2, 30};
    // Six seconds let the spring, pulling towards 30 degrees, stop swinging.
    s.step(300);
    EXPECT_NEAR(hinge.angle(), 30, 1);
    // The angle is the real turn of the wheel about +x (right-hand rule: +z toward -y).
    Vec3 fwd = wheel.transform().forward();
    EXPECT_NEAR(std::atan2(-fwd.y, fwd.z) * kRad2Deg, 30, 1);

    hinge.useSpring = false;
    hinge.useLimits = true;
    hinge.limits = {-10, 10};
    // Rebuilds the joint with its new limits before the wheel is pushed; the motor and spring
    // changes above needed no such call.
    hinge.rebuild();
    wheel.setAngularVelocity({-5, 0, 0});
    s.step(100);
    // The push of 5 rad/s turns towards the lower stop at -10, and 2 degrees of overshoot are
    // allowed.
    EXPECT_GT(hinge.angle(), -12.f);
}

TEST(PhysicsJoints, ConfigurableJointSuspensionSettlesUnderLoadWithinItsTravel) {
    PhysicsScene s;
    Rigidbody& frame = s.body("Frame", {0, 5, 0}, 10);
    // Gives the suspension a fixed upper end, so any movement is the wheel's own.
    frame.setIsKinematic(true);
    Rigidbody& wheel = s.body<SphereCollider>("Wheel", {0, 4, 0}, 2);
    auto& j = wheel.gameObject().addComponent<ConfigurableJoint>();
    j.connectedBody = &frame;
    j.axis = {1, 0, 0};
    j.secondaryAxis = {0, 1, 0};
    // Only y may move, by up to 0.3 m either way, with the drive below acting as spring and
    // damper.
    j.xMotion = j.zMotion = JointMotion::Locked;
    j.yMotion = JointMotion::Limited;
    j.linearLimit = 0.3f;
    j.angularYMotion = j.angularZMotion = JointMotion::Locked;
    j.yDrive = {400, 40};
    s.step(200);
    // Weight 2 * 9.81 on a spring of 400 N/m sags ~0.049 m; Bullet's implicit damper carries a little.
    EXPECT_NEAR(wheel.transform().position().y, 4 - 2 * 9.81f / 400, 0.015f);
    EXPECT_LT(wheel.velocity().length(), 1e-3f);
    EXPECT_NEAR(wheel.transform().position().x, 0, 1e-3f);
    wheel.addForce({0, -200, 0}, ForceMode::VelocityChange);
    s.step();
    // At 200 m/s the wheel would cover 4 m in this step, so the limit has to catch it within the
    // same step, give or take 2 cm.
    EXPECT_GT(wheel.transform().position().y, 4 - 0.3f - 0.02f);
}

TEST(PhysicsJoints, FixedJointCarriesTheOtherBody) {
    PhysicsScene s;
    Rigidbody& a = s.body("A", {0, 5, 0});
    Rigidbody& b = s.body("B", {1, 5, 0});
    a.useGravity = b.useGravity = false;
    b.gameObject().addComponent<FixedJoint>().connectedBody = &a;
    a.setVelocity({0, 0, 2});  // off the pair's centre: the pair moves on and turns as one
    s.step(50);
    EXPECT_NEAR(distance(a.position(), b.position()), 1, 0.01f);
    EXPECT_LT(angle(a.rotation(), b.rotation()), 0.5f);
    // The momentum of one unit mass at 2 m/s is shared by two, so their centre moves 1 m in 1 s
    // and the two z values add up to 2.
    EXPECT_NEAR(b.transform().position().z + a.transform().position().z, 2, 0.05f);  // momentum shared
    // The push acts at the end with the lower x, which turns the pair about +y.
    EXPECT_GT(b.angularVelocity().y, 0.5f);
}

// ---------------------------------------------------------------- named fields

TEST(PhysicsFields, BodiesAndCollidersAreReadableByName) {
    PhysicsScene s;
    Rigidbody& rb = s.body("Crate", {0, 5, 0}, 3);
    rb.setIsKinematic(true);
    GameObject& go = rb.gameObject();
    // Fields are looked up on the object, whichever of its components holds them. std::get also
    // checks the stored type, since it throws if the value is of another kind.
    EXPECT_EQ(std::get<float>(*s.rt.readField(go, "mass")), 3.f);
    EXPECT_EQ(std::get<bool>(*s.rt.readField(go, "isKinematic")), true);
    EXPECT_EQ(std::get<Vec3>(*s.rt.readField(go, "size")), (Vec3{1, 1, 1}));
    EXPECT_EQ(std::get<Vec3>(*s.rt.readField(go, "velocity")), Vec3{});
    EXPECT_EQ(std::get<float>(*s.rt.readField(go, "drag")), 0.f);
}

}  // namespace
}  // namespace rr::test
