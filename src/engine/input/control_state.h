#pragma once
#include <array>

#include "engine/core/input.h"

namespace rr {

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

/// The buttons of a game controller the game uses, in the layout of a common console pad.
enum class PadButton { South, East, West, North, Back, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, Count };

/// One reading of a game controller: sticks -1..1 (x right, y down as pads report it), triggers 0..1.
struct GamepadState {
    float leftX = 0, leftY = 0;
    float leftTrigger = 0, rightTrigger = 0;
    std::array<bool, size_t(PadButton::Count)> buttons{};

    bool button(PadButton b) const { return buttons[size_t(b)]; }
    void setButton(PadButton b, bool down) { buttons[size_t(b)] = down; }
};

/// Past this much travel a trigger or the stick counts as held, well clear of a worn pad's drift.
inline constexpr float kPadThreshold = 0.5f;

/// W throttle, S brake, A lean back, D lean forward, Space jump, Escape pause.
ControlState controlsFromKeyboard(const Input& keys);
/// Right trigger throttle, left trigger brake, stick or d-pad left/right for the leans, the south
/// button jump and Start pause. Presses compare with the reading of the frame before.
ControlState controlsFromGamepad(const GamepadState& now, const GamepadState& before);
/// Either device may drive: a control is held when it is held on any of them.
ControlState merge(const ControlState& a, const ControlState& b);

}  // namespace rr
