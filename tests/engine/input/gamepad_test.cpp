#include "engine/input/gamepad.h"

#include <gtest/gtest.h>

#include "engine/core/host.h"

namespace rr {
namespace {

GamepadState with(PadButton b, float leftX = 0) {
    GamepadState s;
    s.setButton(b, true);
    s.leftX = leftX;
    return s;
}

TEST(Gamepad, PressesHoldForTheFrameTheyHappenedIn) {
    Runtime rt;
    HeadlessHost host(rt);
    auto& pad = rt.service<Gamepad>();

    pad.set(with(PadButton::East, 0.3f));
    EXPECT_TRUE(pad.pressed(PadButton::East));
    EXPECT_FALSE(pad.pressed(PadButton::South));
    host.frame();
    EXPECT_FALSE(pad.pressed(PadButton::East));  // still held, no longer new
    EXPECT_TRUE(pad.before().button(PadButton::East));
    EXPECT_FLOAT_EQ(pad.before().leftX, 0.3f);

    // A new reading within the frame leaves the one before as it was.
    pad.set(with(PadButton::East, -1));
    EXPECT_FLOAT_EQ(pad.now().leftX, -1);
    EXPECT_FLOAT_EQ(pad.before().leftX, 0.3f);
    EXPECT_FALSE(pad.pressed(PadButton::East));

    pad.clear();
    host.frame();
    pad.set(with(PadButton::Start));  // down and up again between two frames
    pad.clear();
    EXPECT_TRUE(pad.pressed(PadButton::Start));
    EXPECT_FALSE(pad.now().button(PadButton::Start));
    host.frame();
    EXPECT_FALSE(pad.pressed(PadButton::Start));
}

}  // namespace
}  // namespace rr
