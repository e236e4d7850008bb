#pragma once
// Which keys and which part of a game controller do each of the player's actions, as the player set
// them in the controls settings and as the preference store keeps them.
#include <array>
#include <optional>
#include <string_view>

#include "engine/core/input.h"
#include "engine/input/gamepad.h"
#include "platform/prefs/preference_store.h"

namespace rr::game {

/// What the player can do: the ride's six actions and the menus' two.
enum class Action { Throttle, Brake, LeanBack, LeanForward, Jump, Pause, Confirm, Back, Count };
inline constexpr int kActionCount = int(Action::Count);

/// "Throttle", "LeanBack", "Confirm": the names the settings and the stored keys use.
std::string_view actionName(Action a);
/// The ride's actions and the menus' are two sets; a key may do one action of each (Escape pauses a ride
/// and goes back in the menus), but only one action of a set.
bool sameSet(Action a, Action b);

/// The parts of a game controller an action can be bound to: a button, a trigger, or a direction of
/// the left stick, where the d-pad's arrow of that direction counts as well.
enum class PadControl {
    None, South, East, West, North, Back, Start, LeftShoulder, RightShoulder,
    LeftTrigger, RightTrigger, Left, Right, Up, Down, Count
};

std::string_view padControlName(PadControl c);
std::optional<PadControl> padControlNamed(std::string_view name);
/// The control is held on this reading: a button down, a trigger or the stick past kPadThreshold.
bool padHeld(const GamepadState& pad, PadControl c);
/// The first control that is held on `now` and was not on `before`: what a rebind takes.
std::optional<PadControl> newlyHeldPadControl(const GamepadState& now, const GamepadState& before);

/// An action's keys (one or two) and its controller part.
struct Binding {
    std::array<std::optional<Key>, 2> keys;
    PadControl pad = PadControl::None;
    bool operator==(const Binding&) const = default;
};

class InputBindings {
public:
    /// W or Up throttle, S or Down brake, A or Left lean back, D or Right lean forward, Space jump, Escape
    /// or P pause; Enter or Space confirm, Escape or Backspace back. On a pad: right trigger, left
    /// trigger, stick left, stick right, South, Start; South and East in the menus.
    InputBindings();
    static const InputBindings& defaults();

    const Binding& of(Action a) const { return bindings_[size_t(a)]; }
    /// Puts `k` in slot 0 or 1 of `a`. An action of the same set that had `k` takes the key `a` had in that
    /// slot instead, so no key does two things.
    void bindKey(Action a, int slot, Key k);
    /// Binds `c` to `a`; an action of the same set that had it takes `a`'s old control.
    void bindPad(Action a, PadControl c);
    void resetToDefaults() { *this = defaults(); }

    bool held(Action a, const Input& keys, const GamepadState& pad) const;
    /// The action's key or pad control went down this frame (a pad button tapped between two frames
    /// counts for the frame, as a key does).
    bool pressed(Action a, const Input& keys, const Gamepad& pad) const;
    /// As `pressed`, from two readings of the pad alone.
    bool pressed(Action a, const Input& keys, const GamepadState& now, const GamepadState& before) const;

    /// Reads the stored bindings ("Keys" + action name: key names separated by a space, "Pad" + action
    /// name: a control's name); an action with nothing stored, or what no key is named, keeps its default.
    void load(const platform::PreferenceStore& store);
    void save(platform::PreferenceStore& store) const;

    bool operator==(const InputBindings&) const = default;

private:
    std::array<Binding, kActionCount> bindings_;
};

}  // namespace rr::game
