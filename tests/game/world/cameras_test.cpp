/*
 * Covers two cameras: one that frames a group of targets, and the menu's showroom pivot, which
 * turns by drag or by itself. Both ease towards a goal over many frames, so the tests set the
 * scene up, let enough simulated time pass and compare with the goal within a tolerance. Drag
 * tests go through the runtime's touch input, with a frame between touches so that the script sees
 * a movement.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "game/core/ui_build.h"
#include "game/world/showroom_camera.h"
#include "game/world/steel_ball_camera.h"
#include "world_fixture.h"

namespace rr::game::test {
namespace {

struct GroupCase {
    Vec3 apart;  // second target relative to the first; none when zero
    float fieldOfView;
};

class GroupCamera : public WorldScene, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupCamera, ZoomFollowsTheSpreadAlongXAndCentresOnTheGroup) {
    const GroupCase& c = GetParam();
    GameObject& bike = object("Bike", {5, 2, 7});
    GameObject& camObj = object("SteelBall_Camera", {0, 0, 0});
    auto& cam = camObj.addComponent<Camera>();
    // Starts at 35 degrees, so both narrowing to 10 and widening to 60 are exercised.
    cam.fieldOfView = 35;
    auto& group = camObj.addComponent<SteelBallCamera>();
    group.MainCamera = &cam;
    group.offset = {0, 3, -10};
    group.targets = {&bike};
    // A zero spread leaves the bike as the sole target, and the centre is then the bike itself.
    if (c.apart != Vec3{}) group.targets.push_back(&object("Steel Ball", Vec3{5, 2, 7} + c.apart));

    seconds(10);
    EXPECT_NEAR(cam.fieldOfView, c.fieldOfView, 0.05f);
    // Half the spread is the middle of two targets. For {25, 0, 0} the middle is {17.5, 2, 7}, and
    // the offset puts the camera at {17.5, 5, -3}.
    expectNear(camObj.transform().position(), Vec3{5, 2, 7} + c.apart * 0.5f + group.offset, 0.01f);
}

// The expected views fit 10 degrees plus one per unit of width, up to 60: 25 gives 35, 50 gives
// 60, and -80 also stops at 60 because the sign does not count.
INSTANTIATE_TEST_SUITE_P(Spreads, GroupCamera,
                         ::testing::Values(GroupCase{{}, 10}, GroupCase{{25, 0, 0}, 35},
                                           GroupCase{{50, 0, 0}, 60}, GroupCase{{-80, 0, 0}, 60},
                                           // Only the width across the course widens the view.
                                           GroupCase{{0, 30, 50}, 10}));

/// The menu's showroom: a bike turned 30 degrees, the pivot following it and the drag input.
struct Showroom : WorldScene {
    GameObject& bike = object("Bike", {1, 0, 2});
    GameObject& pivotObj = object("CameraPivot");
    FollowPlayer& pivot = pivotObj.addComponent<FollowPlayer>();
    CameraFollowScript& drag = object("CameraFollowScript").addComponent<CameraFollowScript>();

    Showroom() {
        bike.transform().setEulerAngles({0, 30, 0});
        pivot.player = &bike;
        pivot.damping = 5;
        pivot.low = -10;
        pivot.high = 40;
        // Drags are measured against the screen size, so it is fixed here for the numbers in the
        // cases to hold.
        rt.device().screenWidth = 1280;
        rt.device().screenHeight = 720;
        host.frame();
    }
    /// One finger from `from` to `to`, held there afterwards.
    void swipe(Vec2 from, Vec2 to) {
        // The frame after the touch gives the script a starting point, and the one after the move
        // lets it take the difference.
        rt.input().touchDown(0, from);
        host.frame();
        rt.input().touchMove(0, to);
        host.frame();
    }
};

struct DragCase {
    Vec2 from, to;
    int low, high;
    Vec2 offset;  // the pivot's pitch and yaw offsets after the drag
};

class ShowroomDrag : public Showroom, public ::testing::WithParamInterface<DragCase> {};

// A full 1280 pixels to the right gives -180 degrees of yaw, and a full 720 of height gives 90
// degrees of pitch, which is then cut to the bounds: 40 with a high of 40, and -10 on the way up
// with a low of -10.
TEST_P(ShowroomDrag, WholeWidthTurnsHalfACircleAndWholeHeightTiltsAQuarterWithinBounds) {
    const DragCase& c = GetParam();
    pivot.low = c.low;
    pivot.high = c.high;
    swipe(c.from, c.to);
    EXPECT_NEAR(pivot.offset.x, c.offset.x, 1e-3f);
    EXPECT_NEAR(pivot.offset.y, c.offset.y, 1e-3f);

    // Held still, the pivot settles on the bike's angles plus the offset, in line with the bike.
    seconds(3);
    // The finger is still down, which also stops the idle turn; otherwise three seconds of it
    // would show in the yaw.
    EXPECT_NEAR(pivot.offset.y, c.offset.y, 1e-3f);
    expectNear(pivotObj.transform().position(), {1, 0, 2});
    // The bike faces 30 degrees, so an offset of -180 means a goal of -150. Comparing rotations by
    // the angle between them avoids trouble with full turns.
    Quat goal = Quat::euler(c.offset.x, 30 + c.offset.y, 0);
    EXPECT_LT(angle(pivotObj.transform().rotation(), goal), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Drags, ShowroomDrag,
                         ::testing::Values(DragCase{{0, 360}, {1280, 360}, -10, 40, {0, -180}},
                                           DragCase{{1280, 300}, {0, 300}, -10, 40, {0, 180}},
                                           DragCase{{640, 0}, {640, 720}, -10, 90, {90, 0}},
                                           DragCase{{640, 0}, {640, 720}, -10, 40, {40, 0}},
                                           DragCase{{640, 720}, {640, 0}, -10, 40, {-10, 0}}));

TEST_F(Showroom, TurnsATenthOfADegreeEachFrameWithoutADrag) {
    GameObject& canvas = build::canvas(rt, "Canvas");
    build::image(rt, "Panel", canvas, {0, 0}, {800, 400}, Color::white());
    // The fixture has already run a frame, so turning is measured from here and not from zero.
    const float start = pivot.offset.y;
    host.frames(10);
    EXPECT_NEAR(pivot.offset.y - start, 1.0f, 1e-4f);

    // A finger on a control, or two fingers, is no drag either.
    rt.input().touchDown(0, {640, 360});
    host.frames(2);
    rt.input().touchMove(0, {900, 360});
    host.frame();
    rt.input().touchUp(0, {900, 360});
    rt.input().touchDown(1, {100, 100});
    rt.input().touchDown(2, {1200, 100});
    host.frame();
    rt.input().touchMove(1, {600, 100});
    host.frame();
    // Fifteen frames since the start, ten before the touches and five during them, at 0.1 degree
    // each make 1.5: neither the finger on the panel nor the pair of fingers interrupted the idle
    // turn.
    EXPECT_NEAR(pivot.offset.y - start, 1.5f, 1e-4f);
    EXPECT_EQ(drag.xAngle, 0);
}

}  // namespace
}  // namespace rr::game::test
