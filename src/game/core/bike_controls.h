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

/// Stands between the player's controls and the bike at each physics step: a replay's recorder keeps
/// what the bike was given, a replay's player gives it what was kept instead.
class ControlTape {
public:
    virtual ~ControlTape() = default;
    /// The controls for the physics step about to run, given the player's own.
    virtual ControlState step(const ControlState& live) = 0;
};

/// The player's controls from the keyboard, the game controllers and the on-screen buttons together:
/// the one state the bike reads. A pad's jump or pause counts for the whole frame it was pressed in, as
/// a key press does.
class PlayerControls : public RuntimeService {
public:
    explicit PlayerControls(Runtime& rt) : rt_(rt) {}

    ControlState controls() const;
    /// What the bike rides on in the current physics step: the controls, through the tape when one is
    /// laid in. The first ask of a step winds the tape on; every later ask of that step gets the same.
    ControlState stepControls();
    void setTape(ControlTape* tape) {
        tape_ = tape;
        tapeStep_ = -1;
    }
    const ControlTape* tape() const { return tape_; }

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
    ControlTape* tape_ = nullptr;
    int64_t tapeStep_ = -1;  // the physics step `tapeControls_` belongs to
    ControlState tapeControls_;
};

}  // namespace rr::game
