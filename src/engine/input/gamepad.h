#pragma once
#include <array>
#include <cstddef>
#include <utility>

#include "engine/core/runtime.h"

namespace rr {

/// The buttons of a game controller, in the layout of a common console pad.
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

/// The game controllers as the runtime's input: the front end feeds every new reading, and the reading
/// at the end of the frame before stays beside it. A button press holds for the whole frame it happened
/// in, like a key press, even when the button is let go again before the frame runs.
class Gamepad : public RuntimeService {
public:
    explicit Gamepad(Runtime&) {}

    void set(const GamepadState& s);
    /// The pad was unplugged: everything it held is let go.
    void clear() { set(GamepadState{}); }

    /// A pad was plugged in, or pulled out; each holds for the whole frame it happened before, like a
    /// press. `connected` counts the pads there now.
    void padArrived() {
        arrived_ = true;
        ++connected_;
    }
    void padLost() {
        lost_ = true;
        if (connected_ > 0) --connected_;
    }
    bool arrivedThisFrame() const { return arrived_; }
    bool lostThisFrame() const { return lost_; }
    int connected() const { return connected_; }

    /// Asks the pads that can to rumble: strength 0..1 for `seconds`. The front end takes the request.
    void rumble(float strength, float seconds) {
        if (strength > rumble_.strength) rumble_ = {strength, seconds};
    }
    struct Rumble {
        float strength = 0, seconds = 0;
    };
    /// The strongest request since the last take, and none after it.
    Rumble takeRumble() { return std::exchange(rumble_, Rumble{}); }

    const GamepadState& now() const { return now_; }
    const GamepadState& before() const { return before_; }
    /// The button went down during this frame.
    bool pressed(PadButton b) const { return pressed_[size_t(b)]; }

    void endOfFrame() override;

private:
    GamepadState now_, before_;
    std::array<bool, size_t(PadButton::Count)> pressed_{};
    bool arrived_ = false, lost_ = false;
    int connected_ = 0;
    Rumble rumble_;
};

}  // namespace rr
