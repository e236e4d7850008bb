/*
 * Builds keyframed clips and the controllers that switch between them, and reads values out of
 * tracks. The building methods append and return the object itself, so calls can be chained;
 * sample turns a track and a time into a value.
 */
#include "engine/anim/animation_clip.h"

namespace rr {

Vec3 AnimationTrack::sample(float t) const {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The checks above guarantee at least two keys and a last key later than t, so the search can
    // start at 1 and stops inside the list.
    size_t i = 1;
    while (keys[i].time < t) ++i;
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    // On and off cannot be blended, so the earlier key holds until t passes the next. Other tracks
    // blend: 0 at 0 s and 10 at 2 s give 2.5 at 0.5 s.
    if (property == TrackProperty::Active) return a.value;
    float span = b.time - a.time;
    return span > 0 ? lerpUnclamped(a.value, b.value, (t - a.time) / span) : b.value;
}

AnimationClip& AnimationClip::track(TrackProperty p, std::string path, std::vector<Keyframe> keys, std::string field) {
    tracks.push_back({std::move(path), p, std::move(field), std::move(keys)});
    return *this;
}

AnimationClip& AnimationClip::event(float time, std::string op, std::optional<Value> arg) {
    events.push_back({time, std::move(op), std::move(arg)});
    return *this;
}

AnimatorController& AnimatorController::state(std::string name, AnimClipPtr clip, float speed) {
    states.push_back({std::move(name), std::move(clip), speed});
    return *this;
}

AnimatorController& AnimatorController::transition(std::string from, std::string to, std::vector<Condition> when,
                                                   std::optional<float> exitTime) {
    transitions.push_back({std::move(from), std::move(to), std::move(when), exitTime});
    return *this;
}

AnimatorController& AnimatorController::boolean(std::string name, bool initial) {
    bools.emplace_back(std::move(name), initial);
    return *this;
}

const AnimatorController::State* AnimatorController::findState(std::string_view name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace rr
