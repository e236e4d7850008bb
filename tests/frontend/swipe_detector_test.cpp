/*
 * Drives the swipe detector with mouse events sent through the front end's translator, or with
 * touches put straight into the runtime's input, and judges it by how far a camera object has
 * moved afterwards. The fixture builds a headless runtime, the camera and the detector that points
 * at it. Frames are run between the inputs so that press, move and release arrive as separate
 * steps, and more time is run before the position is read.
 */
#if RAMPRIDER_HAS_FRONTEND
#include "game/menus/swipe_detector.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "frontend/input_translator.h"
#include "sdl_events.h"

namespace rr::game {
namespace {

using test::mouse;

// The host is built from rt, so rt has to be declared before it. The two pointers refer to objects
// that live in rt.
struct Swipes : ::testing::Test {
    Runtime rt;
    HeadlessHost host{rt};
    InputTranslator translator;
    GameObject* camera = nullptr;
    SwipeDetector* swipe = nullptr;

    void SetUp() override {
        camera = &rt.createObject("Camera");
        // The second test depends on the height of 10: one upward swipe with a MoveValue of 2 has
        // to leave the camera at 8.
        camera->transform().setPosition({0, 10, 20});
        swipe = &rt.createObject("Swipes").addComponent<SwipeDetector>();
        swipe->Camera = camera;
        swipe->MoveValue = 2;
        swipe->SWIPE_THRESHOLD = 50;
        swipe->detectSwipeOnlyAfterRelease = true;
    }

    /// A drag from `from` to `to` in screen pixels (origin bottom left), a frame at each end and one
    /// halfway, by the mouse (through the front end's events) or by a finger.
    void drag(bool byMouse, Vec2 from, Vec2 to) {
        // SDL counts y from the top, so mouse positions are flipped: on a screen 720 pixels high,
        // y 200 is sent as 520. Touches go in unflipped.
        const int h = rt.device().screenHeight;
        Vec2 mid = (from + to) * 0.5f;
        if (byMouse) {
            translator.handle(mouse(SDL_MOUSEBUTTONDOWN, int(from.x), h - int(from.y)), rt);
            host.frame();
            translator.handle(mouse(SDL_MOUSEMOTION, int(mid.x), h - int(mid.y)), rt);
            host.frame();
            // The motion stopped halfway, so the end point arrives with the release alone. For
            // {600, 200} to {610, 400} the last motion is at {605, 300}, half the distance.
            translator.handle(mouse(SDL_MOUSEBUTTONUP, int(to.x), h - int(to.y)), rt);
        } else {
            rt.input().touchDown(1, from);
            host.frame();
            rt.input().touchMove(1, mid);
            host.frame();
            rt.input().touchUp(1, to);
        }
        host.frame();
        // Gives the camera time to finish moving, so that no rest of this swipe leaks into the
        // next case.
        host.seconds(0.6);
    }
};

TEST_F(Swipes, FourDirectionsPastTheThresholdMoveTheCameraByMouseAndByFinger) {
    struct Case {
        Vec2 from, to;
        const char* logLine;  // empty: no swipe
        // The camera goes against the swipe by MoveValue: up lowers y by 2, left raises z by 2.
        Vec3 moved;
    } cases[] = {
        {{600, 200}, {610, 400}, "Swipe UP", {0, -2, 0}},
        {{600, 400}, {590, 200}, "Swipe Down", {0, 2, 0}},
        {{700, 300}, {400, 320}, "Swipe Left", {0, 0, 2}},
        {{400, 300}, {700, 280}, "Swipe Right", {0, 0, -2}},
        {{600, 300}, {640, 340}, "", {}},  // within the threshold both ways
        {{600, 300}, {660, 360}, "", {}},  // past it, but neither way dominates
    };
    for (bool byMouse : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(byMouse ? "mouse " : "finger ") + c.logLine);
            // The camera is not put back between cases, so each one is measured from where the
            // last left it.
            const Vec3 before = camera->transform().position();
            const size_t swipes = rt.log().count("Swipe "), these = *c.logLine ? rt.log().count(c.logLine) : 0;
            drag(byMouse, c.from, c.to);
            const Vec3 after = camera->transform().position();
            EXPECT_NEAR(after.x - before.x, c.moved.x, 1e-4);
            EXPECT_NEAR(after.y - before.y, c.moved.y, 1e-4);
            EXPECT_NEAR(after.z - before.z, c.moved.z, 1e-4);
            // Counting the shared prefix as well as the exact line catches a second swipe or one
            // logged in another direction.
            EXPECT_EQ(rt.log().count("Swipe "), swipes + (*c.logLine ? 1 : 0));
            if (*c.logLine) {
                EXPECT_EQ(rt.log().count(c.logLine), these + 1);
            }
        }
    }
}

TEST_F(Swipes, WithoutWaitingForTheReleaseAMoveIsJudgedAsItHappens) {
    swipe->detectSwipeOnlyAfterRelease = false;
    rt.input().touchDown(0, {600, 200});
    host.frame();
    rt.input().touchMove(0, {600, 300});
    host.frame();
    host.seconds(0.6);
    // The move covered 100 pixels, past the threshold of 50, so y is already 10 - 2 = 8 with the
    // finger still down.
    EXPECT_NEAR(camera->transform().position().y, 8, 1e-4);
    // The judged move is the new start: lifting where it stands is no second swipe.
    rt.input().touchUp(0, {600, 300});
    host.frame();
    host.seconds(0.6);
    // Measured from the first touch at y 200, the release would be another 100 pixels up and would
    // take the camera to 6.
    EXPECT_NEAR(camera->transform().position().y, 8, 1e-4);
}

}  // namespace
}  // namespace rr::game
#endif
