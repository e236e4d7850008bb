#include "game/core/bike_controls.h"

#include "game/core/game_settings.h"

namespace rr::game {

ControlState controlsFromKeyboard(const Input& keys, const InputBindings& b) {
    const GamepadState none;
    ControlState c;
    c.throttle = b.held(Action::Throttle, keys, none);
    c.brake = b.held(Action::Brake, keys, none);
    c.leanBack = b.held(Action::LeanBack, keys, none);
    c.leanForward = b.held(Action::LeanForward, keys, none);
    c.jumpPressed = b.pressed(Action::Jump, keys, none, none);
    c.pausePressed = b.pressed(Action::Pause, keys, none, none);
    return c;
}

ControlState controlsFromGamepad(const GamepadState& now, const GamepadState& before, const InputBindings& b) {
    const Input noKeys;
    ControlState c;
    c.throttle = b.held(Action::Throttle, noKeys, now);
    c.brake = b.held(Action::Brake, noKeys, now);
    c.leanBack = b.held(Action::LeanBack, noKeys, now);
    c.leanForward = b.held(Action::LeanForward, noKeys, now);
    c.jumpPressed = b.pressed(Action::Jump, noKeys, now, before);
    c.pausePressed = b.pressed(Action::Pause, noKeys, now, before);
    return c;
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
    ControlState c;
    c.throttle = b.held(Action::Throttle, keys, pad.now());
    c.brake = b.held(Action::Brake, keys, pad.now());
    c.leanBack = b.held(Action::LeanBack, keys, pad.now());
    c.leanForward = b.held(Action::LeanForward, keys, pad.now());
    c.jumpPressed = b.pressed(Action::Jump, keys, pad);
    c.pausePressed = b.pressed(Action::Pause, keys, pad);
    if (settings.values().throttleToggle) {
        int64_t frame = rt_.time().frameCount;
        if (latchFrame_ != frame && b.pressed(Action::Throttle, keys, pad)) {
            throttleLatched_ = !throttleLatched_;
            latchFrame_ = frame;
        }
        c.throttle = throttleLatched_;
    }
    ControlState screen = onScreen_;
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

}  // namespace rr::game
