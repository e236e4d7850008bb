/*
 * Latches each button's change from up to down until endOfFrame, however many readings arrive in
 * between.
 */
#include "engine/input/gamepad.h"

namespace rr {

void Gamepad::set(const GamepadState& s) {
    for (size_t i = 0; i < pressed_.size(); ++i) pressed_[i] = pressed_[i] || (s.buttons[i] && !now_.buttons[i]);
    now_ = s;
}

void Gamepad::endOfFrame() {
    before_ = now_;
    pressed_.fill(false);
    arrived_ = lost_ = false;
}

}  // namespace rr
