#pragma once
#include "engine/core/runtime.h"
#include "engine/input/control_state.h"

namespace rr {

/// The player's controls from the keyboard and a game controller together, for the bike to read.
/// The front end feeds it the pad; the keyboard comes from the runtime's input. Presses hold for the
/// whole frame they happened in, like key presses, even when the button is let go again before it.
class InputControls : public RuntimeService {
public:
    explicit InputControls(Runtime& rt) : rt_(rt) {}

    void setGamepad(const GamepadState& s);
    /// The pad was unplugged: everything it held is let go.
    void clearGamepad() { setGamepad(GamepadState{}); }
    const GamepadState& gamepad() const { return now_; }

    ControlState controls() const;

    void endOfFrame() override;

private:
    Runtime& rt_;
    GamepadState now_, before_;  // before_: the reading at the end of the last frame
    bool jumpLatched_ = false, pauseLatched_ = false;
};

}  // namespace rr
