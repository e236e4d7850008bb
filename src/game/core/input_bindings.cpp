/*
 * Turns keyboard and pad readings into the player's actions through a table with one binding for
 * each action. Rebinding swaps controls inside a set instead of overwriting them, so the action
 * that loses one gets the other's old one. The pad side rests on padHeld, which polling, press
 * detection and the search for a newly held control all use. Names tie the table to the preference
 * store: save writes them, and load looks them up again and falls back to the defaults for what it
 * can't read.
 */
#include "game/core/input_bindings.h"

#include <sstream>
#include <string>

#include "game/core/pref_keys.h"

namespace rr::game {

namespace {

// Indexed by Action, so the order must follow the enum. The names are also part of the preference
// keys: after a rename, bindings stored under the old name are no longer found.
constexpr std::array<std::string_view, kActionCount> kActionNames = {
    "Throttle", "Brake", "LeanBack", "LeanForward", "Jump", "Pause", "Confirm", "Back",
};

// Indexed by PadControl. "None" is a name like the others, so an action stored without a pad
// control loads back without one.
constexpr std::array<std::string_view, size_t(PadControl::Count)> kPadNames = {
    "None",          "South",       "East",         "West",  "North", "Back", "Start",
    "LeftShoulder",  "RightShoulder", "LeftTrigger", "RightTrigger", "Left", "Right", "Up", "Down",
};

// Maps by distance from South, so South to RightShoulder must stand in the same order in both
// enums: East is one past South here and becomes the button one past PadButton::South. Triggers
// and directions give nothing.
std::optional<PadButton> buttonOf(PadControl c) {
    if (c >= PadControl::South && c <= PadControl::RightShoulder)
        return PadButton(int(PadButton::South) + (int(c) - int(PadControl::South)));
    return std::nullopt;
}

// Leans on the enum's order: an action added after Pause counts as a menu action.
bool isRide(Action a) { return a <= Action::Pause; }

}  // namespace

std::string_view actionName(Action a) { return a < Action::Count ? kActionNames[size_t(a)] : std::string_view{}; }

bool sameSet(Action a, Action b) { return isRide(a) == isRide(b); }

std::string_view padControlName(PadControl c) { return c < PadControl::Count ? kPadNames[size_t(c)] : std::string_view{}; }

std::optional<PadControl> padControlNamed(std::string_view name) {
    for (size_t i = 0; i < kPadNames.size(); ++i)
        if (kPadNames[i] == name) return PadControl(i);
    return std::nullopt;
}

bool padHeld(const GamepadState& p, PadControl c) {
    if (auto b = buttonOf(c)) return p.button(*b);
    // A reading exactly at the threshold counts as held, and up is the negative side of leftY.
    // None ends in the default and is never held.
    switch (c) {
        case PadControl::LeftTrigger: return p.leftTrigger >= kPadThreshold;
        case PadControl::RightTrigger: return p.rightTrigger >= kPadThreshold;
        case PadControl::Left: return p.leftX <= -kPadThreshold || p.button(PadButton::DpadLeft);
        case PadControl::Right: return p.leftX >= kPadThreshold || p.button(PadButton::DpadRight);
        case PadControl::Up: return p.leftY <= -kPadThreshold || p.button(PadButton::DpadUp);
        case PadControl::Down: return p.leftY >= kPadThreshold || p.button(PadButton::DpadDown);
        default: return false;
    }
}

// Starts past None. When two controls go down together, the earlier in the enum wins, so South
// beats Start.
std::optional<PadControl> newlyHeldPadControl(const GamepadState& now, const GamepadState& before) {
    for (int i = int(PadControl::South); i < int(PadControl::Count); ++i)
        if (padHeld(now, PadControl(i)) && !padHeld(before, PadControl(i))) return PadControl(i);
    return std::nullopt;
}

// Space and South serve both Jump and Confirm, and Escape both Pause and Back; each pair spans the
// two sets, which sameSet allows.
InputBindings::InputBindings() {
    auto set = [this](Action a, std::optional<Key> k0, std::optional<Key> k1, PadControl pad) {
        bindings_[size_t(a)] = {{k0, k1}, pad};
    };
    set(Action::Throttle, Key::W, Key::Up, PadControl::RightTrigger);
    set(Action::Brake, Key::S, Key::Down, PadControl::LeftTrigger);
    set(Action::LeanBack, Key::A, Key::Left, PadControl::Left);
    set(Action::LeanForward, Key::D, Key::Right, PadControl::Right);
    set(Action::Jump, Key::Space, std::nullopt, PadControl::South);
    set(Action::Pause, Key::Escape, Key::P, PadControl::Start);
    set(Action::Confirm, Key::Enter, Key::Space, PadControl::South);
    set(Action::Back, Key::Escape, Key::Backspace, PadControl::East);
}

const InputBindings& InputBindings::defaults() {
    static const InputBindings d;
    return d;
}

// The sweep covers `a` itself, so with the defaults, binding Up to Throttle's slot 0 turns W, Up
// into Up, W. Binding S there gives Brake W in return. An empty slot has nothing to give: P put in
// Jump's slot 1 leaves Pause with Escape alone.
void InputBindings::bindKey(Action a, int slot, Key k) {
    std::optional<Key> old = bindings_[size_t(a)].keys[size_t(slot)];
    for (int i = 0; i < kActionCount; ++i) {
        if (!sameSet(a, Action(i))) continue;
        for (auto& held : bindings_[size_t(i)].keys)
            if (held == k) held = old;
    }
    // Written after the sweep, which would otherwise find `k` here and turn it back into the old
    // key.
    bindings_[size_t(a)].keys[size_t(slot)] = k;
}

void InputBindings::bindPad(Action a, PadControl c) {
    PadControl old = bindings_[size_t(a)].pad;
    for (int i = 0; i < kActionCount; ++i)
        if (sameSet(a, Action(i)) && bindings_[size_t(i)].pad == c) bindings_[size_t(i)].pad = old;
    bindings_[size_t(a)].pad = c;
}

bool InputBindings::held(Action a, const Input& keys, const GamepadState& pad) const {
    const Binding& b = of(a);
    for (const auto& k : b.keys)
        if (k && keys.held(*k)) return true;
    return padHeld(pad, b.pad);
}

bool InputBindings::pressed(Action a, const Input& keys, const GamepadState& now, const GamepadState& before) const {
    const Binding& b = of(a);
    for (const auto& k : b.keys)
        if (k && keys.pressed(*k)) return true;
    // Sliding from the stick to the same d-pad arrow without a gap is no new press, as padHeld is
    // true on both readings.
    return padHeld(now, b.pad) && !padHeld(before, b.pad);
}

bool InputBindings::pressed(Action a, const Input& keys, const Gamepad& pad) const {
    // A tap that begins and ends between two readings shows in neither, so a button is asked for
    // its own press first. Triggers and directions have no button and rely on the comparison.
    if (auto button = buttonOf(of(a).pad); button && pad.pressed(*button)) return true;
    return pressed(a, keys, pad.now(), pad.before());
}

void InputBindings::load(const platform::PreferenceStore& store) {
    for (int i = 0; i < kActionCount; ++i) {
        Binding& b = bindings_[size_t(i)];
        const Binding& def = defaults().bindings_[size_t(i)];
        std::string name(actionName(Action(i)));
        std::string keyKey = std::string(keys::kBindingKeysPrefix) + name;
        b.keys = def.keys;
        // The key list is taken whole or not at all: one unknown word, or a third word, brings
        // back both default keys. A list stored with no words counts as read, so an action left
        // without keys stays that way.
        if (store.hasKey(keyKey)) {
            std::istringstream words(store.getString(keyKey));
            std::array<std::optional<Key>, 2> read;
            std::string word;
            bool ok = true;
            for (size_t slot = 0; words >> word; ++slot) {
                auto k = keyNamed(word);
                if (!k || slot >= read.size()) ok = false;
                else read[slot] = k;
            }
            if (ok) b.keys = read;
        }
        auto pad = padControlNamed(store.getString(std::string(keys::kBindingPadPrefix) + name, ""));
        b.pad = pad ? *pad : def.pad;
    }
}

void InputBindings::save(platform::PreferenceStore& store) const {
    for (int i = 0; i < kActionCount; ++i) {
        const Binding& b = bindings_[size_t(i)];
        std::string name(actionName(Action(i)));
        std::string words;
        // Empty slots leave no mark, so a key in slot 1 alone is stored as one word and loads into
        // slot 0.
        for (const auto& k : b.keys)
            if (k) words += (words.empty() ? "" : " ") + std::string(keyName(*k));
        store.setString(std::string(keys::kBindingKeysPrefix) + name, words);
        store.setString(std::string(keys::kBindingPadPrefix) + name, padControlName(b.pad));
    }
}

}  // namespace rr::game
