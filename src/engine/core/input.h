#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace rr {

/// The keys of a keyboard, by where they sit on a US layout.
enum class Key {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Escape, Enter, Tab, Backspace, Up, Down, Left, Right,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

/// The key's name as scripts and settings write it: "A", "7", "Space", "Escape", "Up", "LeftShift", "F11".
std::string_view keyName(Key k);
/// The key of that name; nullopt for a name no key has.
std::optional<Key> keyNamed(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;       // screen pixels, origin bottom left
    Vec2 deltaPosition;  // since the last frame
};

/// Keyboard and touch state for one frame. The host (front end, script runner, test) sets key and touch
/// changes before a frame; `pressed` and `released` hold for the whole frame in which they happened.
class Input {
public:
    void setKey(Key k, bool down);
    bool held(Key k) const { return keys_[size_t(k)].held; }
    bool pressed(Key k) const { return keys_[size_t(k)].pressed; }
    bool released(Key k) const { return keys_[size_t(k)].released; }

    void touchDown(int finger, Vec2 pos);
    void touchMove(int finger, Vec2 pos);
    void touchUp(int finger, Vec2 pos);
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return int(touches_.size()); }

    /// Called by the runtime after each frame: clears per-frame flags and drops ended touches.
    void endFrame();

private:
    struct KeyState {
        bool held = false, pressed = false, released = false;
    };
    std::array<KeyState, size_t(Key::Count)> keys_{};
    std::vector<Touch> touches_;
    Touch* findTouch(int finger);
};

}  // namespace rr
