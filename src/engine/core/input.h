#pragma once
#include <array>
#include <vector>

#include "engine/core/math.h"

namespace rr {

/// The keys the game reads.
enum class Key { W, S, A, D, Space, C, G, Escape, Count };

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
