/*
 * Collects key and touch changes ahead of a frame and, in endFrame, clears what was meant to last
 * for that frame only. A finger is followed by its id from touchDown to touchUp, and its ended
 * touch stays listed until endFrame so the frame can still see it.
 */
#include "engine/core/input.h"

#include <algorithm>

namespace rr {

namespace {
// Must keep the order of Key, because an index here is cast to and from the enum.
constexpr std::array<std::string_view, size_t(Key::Count)> kKeyNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Space",
    "Escape", "Enter", "Tab", "Backspace", "Up", "Down", "Left", "Right", "LeftShift", "RightShift",
    "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    "F9", "F10", "F11", "F12",
};
}  // namespace

std::string_view keyName(Key k) { return k < Key::Count ? kKeyNames[size_t(k)] : std::string_view{}; }

std::optional<Key> keyNamed(std::string_view name) {
    for (size_t i = 0; i < kKeyNames.size(); ++i)
        if (kKeyNames[i] == name) return Key(i);
    return std::nullopt;
}

void Input::setKey(Key k, bool down) {
    auto& s = keys_[size_t(k)];
    // Comparing with held ignores key repeats. A tap that goes down and up before one frame leaves
    // both flags set, so it is not lost.
    if (down && !s.held) s.pressed = true;
    if (!down && s.held) s.released = true;
    s.held = down;
}

Touch* Input::findTouch(int finger) {
    // Ended touches are passed over, so a finger that lifts and lands again within one frame gets
    // a second entry.
    for (auto& t : touches_)
        if (t.fingerId == finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

void Input::touchDown(int finger, Vec2 pos) {
    if (Touch* t = findTouch(finger)) {
        // A repeated down for a live finger counts as a move, which keeps one live touch per
        // finger.
        touchMove(finger, pos);
        (void)t;
        return;
    }
    touches_.push_back({finger, TouchPhase::Began, pos, {}});
}

void Input::touchMove(int finger, Vec2 pos) {
    Touch* t = findTouch(finger);
    if (!t) return;
    // Sums the moves of a frame: x going from 10 to 14 to 20 gives a delta of 10.
    t->deltaPosition += pos - t->position;
    t->position = pos;
    // Began is kept even if the finger moves before the frame runs, or the frame would miss the
    // start.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::touchUp(int finger, Vec2 pos) {
    Touch* t = findTouch(finger);
    if (!t) return;
    t->deltaPosition += pos - t->position;
    t->position = pos;
    t->phase = TouchPhase::Ended;
}

void Input::endFrame() {
    for (auto& k : keys_) k.pressed = k.released = false;
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

}  // namespace rr
