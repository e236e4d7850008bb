#include "game/core/bike_controls.h"

namespace rr::game {

ControlState controlsFromKeyboard(const Input& keys) {
    ControlState c;
    c.throttle = keys.held(Key::W);
    c.brake = keys.held(Key::S);
    c.leanBack = keys.held(Key::A);
    c.leanForward = keys.held(Key::D);
    c.jumpPressed = keys.pressed(Key::Space);
    c.pausePressed = keys.pressed(Key::Escape);
    return c;
}

namespace {
constexpr PadButton kJumpButton = PadButton::South;
constexpr PadButton kPauseButton = PadButton::Start;

struct PadHeld {
    bool throttle, brake, leanBack, leanForward, jump, pause;
};
PadHeld held(const GamepadState& p) {
    return {p.rightTrigger >= kPadThreshold,
            p.leftTrigger >= kPadThreshold,
            p.leftX <= -kPadThreshold || p.button(PadButton::DpadLeft),
            p.leftX >= kPadThreshold || p.button(PadButton::DpadRight),
            p.button(kJumpButton),
            p.button(kPauseButton)};
}
}  // namespace

ControlState controlsFromGamepad(const GamepadState& now, const GamepadState& before) {
    PadHeld h = held(now), was = held(before);
    ControlState c;
    c.throttle = h.throttle;
    c.brake = h.brake;
    c.leanBack = h.leanBack;
    c.leanForward = h.leanForward;
    c.jumpPressed = h.jump && !was.jump;
    c.pausePressed = h.pause && !was.pause;
    return c;
}

ControlState merge(const ControlState& a, const ControlState& b) {
    return {a.throttle || b.throttle,       a.brake || b.brake,           a.leanBack || b.leanBack,
            a.leanForward || b.leanForward, a.jumpPressed || b.jumpPressed, a.pausePressed || b.pausePressed};
}

ControlState PlayerControls::controls() const {
    const Gamepad& pad = rt_.service<Gamepad>();
    ControlState c = controlsFromGamepad(pad.now(), pad.before());
    // A press and release between two frames still counts: the pad keeps the press for the frame.
    c.jumpPressed = pad.pressed(kJumpButton);
    c.pausePressed = pad.pressed(kPauseButton);
    ControlState screen = onScreen_;
    screen.jumpPressed = jumpWaiting_;
    return merge(merge(controlsFromKeyboard(rt_.input()), c), screen);
}

ControlState PlayerControls::stepControls() {
    if (!tape_) return controls();
    const int64_t step = rt_.time().physicsStepCount;
    if (step != tapeStep_) {
        tapeStep_ = step;
        tapeControls_ = tape_->step(controls());
    }
    return tapeControls_;
}

}  // namespace rr::game
