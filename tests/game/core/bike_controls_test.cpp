/*
 * Checks that the keyboard and the gamepad ask for the same riding controls, first through the
 * plain mapping functions and then through the PlayerControls service of a running Runtime. The
 * mapping test feeds each table row to both devices, once as a fresh press and once as a press
 * held over from the frame before. The service test steps a HeadlessHost frame by frame, because a
 * press counts as new only until the frame ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/host.h"
#include "game/core/bike_controls.h"

namespace rr::game {
namespace {

// The arguments must stay in ControlState's own field order, since the braces fill it by position.
ControlState make(bool throttle, bool brake, bool back, bool forward, bool jump, bool pause) {
    return {throttle, brake, back, forward, jump, pause};
}

// The pad function edits a GamepadState at rest, so a row sets only the controls that differ from
// rest.
struct Equivalent {
    const char* name;
    std::vector<Key> keys;
    std::function<void(GamepadState&)> pad;
    ControlState expected;
};

const std::vector<Equivalent>& equivalents() {
    static const std::vector<Equivalent> cases = {
        {"nothing", {}, [](GamepadState&) {}, {}},
        {"throttle", {Key::W}, [](GamepadState& p) { p.rightTrigger = 1; }, make(1, 0, 0, 0, 0, 0)},
        {"brake", {Key::S}, [](GamepadState& p) { p.leftTrigger = 0.6f; }, make(0, 1, 0, 0, 0, 0)},
        {"lean back by stick", {Key::A}, [](GamepadState& p) { p.leftX = -0.9f; }, make(0, 0, 1, 0, 0, 0)},
        {"lean forward by d-pad", {Key::D}, [](GamepadState& p) { p.setButton(PadButton::DpadRight, true); },
         make(0, 0, 0, 1, 0, 0)},
        {"jump", {Key::Space}, [](GamepadState& p) { p.setButton(PadButton::South, true); }, make(0, 0, 0, 0, 1, 0)},
        {"pause", {Key::Escape}, [](GamepadState& p) { p.setButton(PadButton::Start, true); }, make(0, 0, 0, 0, 0, 1)},
        {"throttle, lean back and jump",
         {Key::W, Key::A, Key::Space},
         [](GamepadState& p) {
             p.rightTrigger = 0.7f;
             p.leftX = -1;
             p.setButton(PadButton::South, true);
         },
         make(1, 0, 1, 0, 1, 0)},
        // A light touch on a trigger or the stick, or a key the bike does not read, drives nothing.
        {"below the threshold", {Key::C, Key::G},
         [](GamepadState& p) {
             // Other rows count a trigger at 0.6 and a stick at 0.9 as held, so 0.3 and 0.4 have
             // to fall short. The vertical axis drives nothing even at its full -1.
             p.rightTrigger = 0.3f;
             p.leftX = 0.4f;
             p.leftY = -1;
         },
         {}},
    };
    return cases;
}

TEST(ControlMapping, KeyboardAndPadGiveTheSameControls) {
    for (const auto& c : equivalents()) {
        SCOPED_TRACE(c.name);
        Input keys;
        for (Key k : c.keys) keys.setKey(k, true);
        GamepadState pad;
        c.pad(pad);
        EXPECT_EQ(controlsFromKeyboard(keys), c.expected);
        // An empty previous state makes a button that is down count as newly pressed. Passing the
        // pad as its own previous state, as below, makes it merely held.
        EXPECT_EQ(controlsFromGamepad(pad, GamepadState{}), c.expected);
        // Held since the frame before: the presses are gone, the held controls stay.
        keys.endFrame();
        ControlState held = c.expected;
        held.jumpPressed = held.pausePressed = false;
        EXPECT_EQ(controlsFromKeyboard(keys), held);
        EXPECT_EQ(controlsFromGamepad(pad, pad), held);
    }
}

TEST(PlayerControls, KeyboardAndPadDriveTogetherAndQuickTapsCount) {
    Runtime rt;
    HeadlessHost host(rt);
    auto& controls = rt.service<PlayerControls>();
    auto& pad = rt.service<Gamepad>();
    GamepadState down;
    down.setButton(PadButton::South, true);

    pad.set(down);
    EXPECT_TRUE(controls.controls().jumpPressed);
    host.frame();
    EXPECT_FALSE(controls.controls().jumpPressed);  // still held, no longer new

    pad.clear();
    host.frame();
    // The release and the frame before this make it a new press. It must be remembered although
    // the pad is already clear when the controls are read.
    pad.set(down);  // down and up again between two frames
    pad.clear();
    EXPECT_TRUE(controls.controls().jumpPressed);
    host.frame();
    EXPECT_FALSE(controls.controls().jumpPressed);

    GamepadState lean;
    lean.leftX = 1;
    pad.set(lean);
    rt.input().setKey(Key::W, true);
    // The throttle comes from the key and the lean from the stick, merged into one state.
    EXPECT_EQ(controls.controls(), make(1, 0, 0, 1, 0, 0));
}

}  // namespace
}  // namespace rr::game
