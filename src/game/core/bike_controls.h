#pragma once
#include <array>
#include <cstdint>

#include "engine/core/input.h"
#include "engine/core/runtime.h"
#include "engine/input/gamepad.h"
#include "game/core/input_bindings.h"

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

/// The ride's actions from the keys they are bound to (by default W throttle, S brake, A lean back, D lean
/// forward, Space jump, Escape pause).
ControlState controlsFromKeyboard(const Input& keys, const InputBindings& b = InputBindings::defaults());
/// The ride's actions from the pad parts they are bound to (by default right trigger throttle, left
/// trigger brake, stick or d-pad left/right for the leans, the south button jump and Start pause).
/// Presses compare with the reading of the frame before.
ControlState controlsFromGamepad(const GamepadState& now, const GamepadState& before,
                                 const InputBindings& b = InputBindings::defaults());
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

/// The player's controls from the keyboard, the game controllers and the on-screen buttons together,
/// through the bindings of the player's settings: the one state the bike reads. A pad's jump or pause
/// counts for the whole frame it was pressed in, as a key press does. With the throttle set to toggle,
/// a press of its key or pad control holds it until the next press (the on-screen button still holds).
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

    /// The action's key or pad control went down this frame and nothing took that press yet: the menus'
    /// confirm and back, and a ride's pause, each go to the first screen that asks.
    bool take(Action a);
    /// Every press of this frame is used up (a rebind took the key).
    void takeAll() { takenFrame_.fill(rt_.time().frameCount); }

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
        throttleLatched_ = false;
    }

private:
    Runtime& rt_;
    ControlState onScreen_;
    bool jumpWaiting_ = false;
    std::array<int64_t, kActionCount> takenFrame_ = [] {
        std::array<int64_t, kActionCount> a;
        a.fill(-1);
        return a;
    }();
    // The toggled throttle: its state and the frame whose press last flipped it.
    mutable bool throttleLatched_ = false;
    mutable int64_t latchFrame_ = -1;
    ControlTape* tape_ = nullptr;
    int64_t tapeStep_ = -1;  // the physics step `tapeControls_` belongs to
    ControlState tapeControls_;
};

}  // namespace rr::game
