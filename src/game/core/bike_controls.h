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

/// The player's controls from the keyboard, the game controllers and the on-screen buttons together:
/// the one state the bike reads. A pad's jump or pause counts for the whole frame it was pressed in, as
/// a key press does.
class PlayerControls : public RuntimeService {
public:
    explicit PlayerControls(Runtime& rt) : rt_(rt) {}

    ControlState controls() const;

    /// The on-screen buttons: the four held controls, each held while a finger is on its button.
    const ControlState& onScreen() const { return onScreen_; }
    void holdThrottle(bool on) { onScreen_.throttle = on; }
    void holdBrake(bool on) { onScreen_.brake = on; }
    void holdLeanBack(bool on) { onScreen_.leanBack = on; }
    void holdLeanForward(bool on) { onScreen_.leanForward = on; }
    /// Lets go of every on-screen button at once (a pause, a crash, a respawn).
    void releaseOnScreen() { onScreen_ = {}; }
    /// The jump button's press, which waits for the bike's next physics step to take it.
    void pressJump() { jumpWaiting_ = true; }
    /// The bike took this frame's jump press.
    void jumpTaken() { jumpWaiting_ = false; }

    /// A new scene starts with every button let go.
    void sceneLoading(int) override {
        releaseOnScreen();
        jumpTaken();
    }

private:
    Runtime& rt_;
    ControlState onScreen_;
    bool jumpWaiting_ = false;
};

}  // namespace rr::game
