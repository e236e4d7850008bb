/*
 * Merges keyboard and pad into one ControlState, latching pad presses until the frame ends.
 */
#include "engine/input/input_controls.h"

namespace rr {

void InputControls::setGamepad(const GamepadState& s) {
    ControlState edge = controlsFromGamepad(s, now_);
    jumpLatched_ = jumpLatched_ || edge.jumpPressed;
    pauseLatched_ = pauseLatched_ || edge.pausePressed;
    now_ = s;
}

ControlState InputControls::controls() const {
    ControlState pad = controlsFromGamepad(now_, before_);
    // The latches replace presses judged against before_, which would miss a button already
    // released again.
    pad.jumpPressed = jumpLatched_;
    pad.pausePressed = pauseLatched_;
    return merge(controlsFromKeyboard(rt_.input()), pad);
}

void InputControls::endOfFrame() {
    before_ = now_;
    jumpLatched_ = pauseLatched_ = false;
}

}  // namespace rr
