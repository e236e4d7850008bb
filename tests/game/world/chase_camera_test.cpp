/*
 * Checks the chase camera and the zones that change its offsets. A small scene gives a bike body a
 * steady velocity, and the camera derives its place and field of view from that body frame by
 * frame. The zones write to the same offsets through a tween when a wheel enters them, so those
 * tests call the trigger directly and wait for the tween to end.
 */
#include <gtest/gtest.h>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/riding/bike_controller.h"
#include "game/world/camera_follow_prototype.h"
#include "game/world/set_camera_distance.h"

namespace rr::game {
namespace {

/// A bike body moving at a set velocity with the chase camera behind it.
struct ChaseScene {
    Runtime rt;
    HeadlessHost host{rt};
    GameObject& bikeObj = rt.createObject("BikeBody");
    Rigidbody& body = bikeObj.addComponent<Rigidbody>();
    BikeController& bike = bikeObj.addComponent<BikeController>();
    GameObject& camObj = rt.createObject("Main_Camera");
    Camera& camera = camObj.addComponent<Camera>();
    CameraFollowPrototype& follow = camObj.addComponent<CameraFollowPrototype>();

    explicit ChaseScene(Vec3 velocity) {
        bikeObj.addComponent<BoxCollider>();
        // Without gravity or drag the velocity stays what the test set, so a case keeps falling,
        // climbing or cruising for as long as it runs.
        body.useGravity = false;
        body.drag = 0;
        bike.MainRigidbody = &body;
        bike.setEnabled(false);  // no controls: the body keeps the velocity it is given
        follow.target = &bikeObj;
        follow.mainCamera = &camera;
        follow.offset = {10, 5, -10};
        follow.LookAtOffset = {0, 2, 0};
        camera.fieldOfView = 50;
        rt.setTimeScale(1.2);
        host.frame();
        // Given after the first frame, so that the components have started before the bike begins
        // to move.
        body.setVelocity(velocity);
    }
};

TEST(ChaseCamera, SitsAtTheOffsetUpTo65FramesASecondAndTrailsAbove) {
    // 65 is the boundary and belongs to the side that sits exactly at the offset; 144 lies beyond
    // it.
    for (double fps : {30.0, 60.0, 65.0, 144.0}) {
        SCOPED_TRACE(fps);
        ChaseScene s({0, 0, 20});
        // The scene is built with a time scale of 1.2; this puts it back so that the frame rate
        // alone differs between rounds.
        s.rt.setTimeScale(1);
        s.host.setFrameRate(fps);
        s.host.frames(10);
        // The goal moves with the bike, so it is taken after the last frame and compared with the
        // camera's place at that same moment.
        Vec3 goal = s.bikeObj.transform().position() + s.follow.offset;
        float gap = (s.camObj.transform().position() - goal).length();
        if (fps <= 65)
            EXPECT_NEAR(gap, 0, 1e-4f);
        else
            EXPECT_GT(gap, 0.01f);
        // Always looking at the point above the bike.
        Vec3 look = (s.bikeObj.transform().position() + s.follow.LookAtOffset - s.camObj.transform().position()).normalized();
        // Both vectors have length one, so a dot product of 1 means that they point the same way.
        // This must hold even at the rate where the camera trails.
        EXPECT_NEAR(dot(s.camObj.transform().forward(), look), 1, 1e-4f);
    }
}

struct FovCase {
    const char* name;
    Vec3 velocity;
    float goal;
};

TEST(ChaseCamera, WidensTheViewWhenFallingClimbingOrFast) {
    // The first case is the ordinary view of 50. The others each have one reason for 65: a
    // vertical speed of 6 in either direction, or a forward speed of 26 where 20 is not enough.
    const FovCase cases[] = {
        {"cruising", {0, 0, 20}, 50},
        {"falling", {0, -6, 3}, 65},
        {"climbing", {0, 6, 3}, 65},
        {"fast", {0, 0, 26}, 65},
    };
    for (const FovCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChaseScene s(c.velocity);
        // Lies between the two goals, so every case has to move: one frame gives 54.9 towards 50
        // and 55.2 towards 65.
        s.camera.fieldOfView = 55;
        s.host.frame();
        // A fixed 0.02 of the way per frame, whatever the frame time.
        EXPECT_NEAR(s.camera.fieldOfView, 55 + (c.goal - 55) * 0.02f, 1e-3f);
    }
}

TEST(ChaseCamera, OnlyLooksWhileFollowingIsOff) {
    ChaseScene s({0, 0, 20});
    s.follow.canFollow = false;
    Vec3 before = s.camObj.transform().position();
    // Away from the cruising goal of 50, so any easing during the five frames would show.
    // Switching following off holds the view as well as the position.
    s.camera.fieldOfView = 55;
    s.host.frames(5);
    EXPECT_EQ(s.camObj.transform().position(), before);
    EXPECT_FLOAT_EQ(s.camera.fieldOfView, 55);
}

struct ZoneCase {
    const char* name;
    int preset;
    const char* tag;
    Vec3 offset;  // where the chase camera's offsets end
    Vec3 lookAt;
};

TEST(CameraZone, TheFrontWheelMovesTheCameraToTheZonesPreset) {
    // The look offset starts at a height of 7 and not at the zone's 2; a tween that never ran
    // would otherwise pass unnoticed.
    const Vec3 start{10, 5, -10}, lookUp{0, 2, 0}, lookBefore{0, 7, 0};
    // A preset in range fixes the end of the offset, as 0 moves {10, 5, -10} to {20, 5, -10}.
    // Number 9 is outside the presets, so the zone's own newOffset {1, 2, 3} is used.
    const ZoneCase cases[] = {
        {"preset 0", 0, "FrontWheel", {20, 5, -10}, lookUp},
        {"preset 4 goes below and ahead", 4, "FrontWheel", {65, -27, 40}, lookUp},
        {"preset 5", 5, "FrontWheel", {56, 5, -13}, lookUp},
        {"own offset outside the presets", 9, "FrontWheel", {1, 2, 3}, lookUp},
        {"a back wheel tweens nothing", 2, "Player", start, lookBefore},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, because a zone leaves the camera's offsets changed.
        ChaseScene s({0, 0, 0});
        s.follow.LookAtOffset = {0, 7, 0};
        GameObject& zoneObj = s.rt.createObject("CameraZone");
        auto& zone = zoneObj.addComponent<SetCameraDistance>();
        zone.myDistance = c.preset;
        zone.newOffset = {1, 2, 3};
        zone.cameraFollowPrototype = &s.follow;
        GameObject& wheel = s.rt.createObject("Wheel");
        // The tag on the collider's object is what tells the front wheel from the rest of the
        // bike.
        wheel.tag = c.tag;
        auto& col = wheel.addComponent<SphereCollider>();
        s.host.frame();
        zone.onTriggerEnter(col);
        // Holds for the back wheel too: the zone has its look offset ready, but does not pass it
        // on to the camera.
        EXPECT_EQ(zone.newLookOffset, (Vec3{0, 2, 0}));
        s.host.seconds(1);
        // Compared exactly, since a finished tween must land on its end value and not merely near
        // it.
        EXPECT_EQ(s.follow.offset, c.offset);
        EXPECT_EQ(s.follow.LookAtOffset, c.lookAt);
    }
}

TEST(CameraZone, HidesItsMarkerWhenItStarts) {
    Runtime rt;
    GameObject& zoneObj = rt.createObject("CameraZone");
    // Made a child of the zone, whose start switches it off; the marker has no script of its own.
    GameObject& marker = rt.createObject("Marker", &zoneObj.transform());
    zoneObj.addComponent<SetCameraDistance>();
    rt.frame(0.02);
    EXPECT_FALSE(marker.activeSelf());
}

}  // namespace
}  // namespace rr::game
