/*
 * Turns keys, pad and on-screen buttons into the one ControlState the bike reads. The free
 * functions read one device each through the bindings, with an empty reading for the other.
 * PlayerControls combines the live devices, the throttle toggle and the on-screen state, and its
 * stepControls() passes the result through a tape if one is set. Frame and step numbers kept in
 * the object make repeated calls agree.
 */
#include "game/core/bike_controls.h"

#include "game/core/game_settings.h"

namespace rr::game {

namespace {

// The ride's four held controls and two presses, from what holds and what presses each action.
template <class Held, class Pressed>
ControlState rideActions(Held held, Pressed pressed) {
    // The values fill ControlState by position, so their order must match its fields.
    return {held(Action::Throttle),    held(Action::Brake),   held(Action::LeanBack),
            held(Action::LeanForward), pressed(Action::Jump), pressed(Action::Pause)};
}

}  // namespace

ControlState controlsFromKeyboard(const Input& keys, const InputBindings& b) {
    const GamepadState none;
    return rideActions([&](Action a) { return b.held(a, keys, none); },
                       [&](Action a) { return b.pressed(a, keys, none, none); });
}

ControlState controlsFromGamepad(const GamepadState& now, const GamepadState& before, const InputBindings& b) {
    const Input noKeys;
    return rideActions([&](Action a) { return b.held(a, noKeys, now); },
                       [&](Action a) { return b.pressed(a, noKeys, now, before); });
}

ControlState merge(const ControlState& a, const ControlState& b) {
    return {a.throttle || b.throttle,       a.brake || b.brake,           a.leanBack || b.leanBack,
            a.leanForward || b.leanForward, a.jumpPressed || b.jumpPressed, a.pausePressed || b.pausePressed};
}

ControlState PlayerControls::controls() const {
    const GameSettings& settings = rt_.service<GameSettings>();
    const InputBindings& b = settings.bindings();
    const Gamepad& pad = rt_.service<Gamepad>();
    const Input& keys = rt_.input();
    ControlState c = rideActions([&](Action a) { return b.held(a, keys, pad.now()); },
                                 [&](Action a) { return b.pressed(a, keys, pad); });
    if (settings.values().throttleToggle) {
        int64_t frame = rt_.time().frameCount;
        // controls() may run several times in one frame, and b.pressed() stays true throughout.
        // After a press in frame 10 flips the latch, latchFrame_ is 10 and later calls that frame
        // leave it alone.
        if (latchFrame_ != frame && b.pressed(Action::Throttle, keys, pad)) {
            throttleLatched_ = !throttleLatched_;
            latchFrame_ = frame;
        }
        c.throttle = throttleLatched_;
    }
    ControlState screen = onScreen_;
    // jumpWaiting_ outlasts the frame of the touch: it reads as pressed until jumpTaken() clears
    // it.
    screen.jumpPressed = jumpWaiting_;
    return merge(c, screen);
}

bool PlayerControls::take(Action a) {
    int64_t frame = rt_.time().frameCount;
    if (takenFrame_[size_t(a)] == frame) return false;
    const GameSettings& settings = rt_.service<GameSettings>();
    if (!settings.bindings().pressed(a, rt_.input(), rt_.service<Gamepad>())) return false;
    takenFrame_[size_t(a)] = frame;
    return true;
}

ControlState PlayerControls::stepControls() {
    if (!tape_) return controls();
    const int64_t step = rt_.time().physicsStepCount;
    // setTape() resets tapeStep_ to -1, so a newly set tape is asked even within a step already
    // answered.
    if (step != tapeStep_) {
        tapeStep_ = step;
        tapeControls_ = tape_->step(controls());
    }
    return tapeControls_;
}

}  // namespace rr::game
