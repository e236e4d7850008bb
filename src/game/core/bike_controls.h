#pragma once
#include "engine/core/input.h"
#include "engine/core/runtime.h"
#include "engine/input/gamepad.h"

namespace rr::game {

/// What a rider asks of the bike this frame, whatever the device: four held controls and two presses
/// (true only in the frame the button went down).
struct ControlState {
    bool throttle = false;
    bool brake = false;
    bool leanBack = false;
    bool leanForward = false;
    bool jumpPressed = false;
    bool pausePressed = false;

    bool operator==(const ControlState&) const = default;
};

/// W throttle, S brake, A lean back, D lean forward, Space jump, Escape pause.
ControlState controlsFromKeyboard(const Input& keys);
/// Right trigger throttle, left trigger brake, stick or d-pad left/right for the leans, the south
/// button jump and Start pause. Presses compare with the reading of the frame before.
ControlState controlsFromGamepad(const GamepadState& now, const GamepadState& before);
/// Either device may drive: a control is held when it is held on any of them.
ControlState merge(const ControlState& a, const ControlState& b);

/// The player's controls from the keyboard and the game controllers together, for the bike to read.
/// A pad's jump or pause counts for the whole frame it was pressed in, as a key press does.
class PlayerControls : public RuntimeService {
public:
    explicit PlayerControls(Runtime& rt) : rt_(rt) {}

    ControlState controls() const;

private:
    Runtime& rt_;
};

}  // namespace rr::game
