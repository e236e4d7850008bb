#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/value.h"

namespace rr {

/// What a track animates on its target object.
enum class TrackProperty {
    LocalPosition,
    LocalEulerAngles,
    LocalScale,
    Active,  // on while the value's x is at least 0.5; steps, never blends
    Field,   // a numeric described field of the first component that has it (value x)
};

struct Keyframe {
    float time = 0;
    Vec3 value;
};

/// Keys of one property of one object, blended linearly between keys and held before the first and
/// after the last.
struct AnimationTrack {
    std::string path;  // relative to the animator's object; "" is the object itself
    TrackProperty property = TrackProperty::LocalPosition;
    std::string field;  // for TrackProperty::Field
    std::vector<Keyframe> keys;  // in time order

    Vec3 sample(float t) const;
};

/// An animation event: at `time` the animator calls operation `op` on its own object.
struct AnimationEvent {
    float time = 0;
    std::string op;
    std::optional<Value> arg;
};

struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // any order; equal times fire in the order given

    AnimationClip& track(TrackProperty p, std::string path, std::vector<Keyframe> keys, std::string field = {});
    AnimationClip& event(float time, std::string op, std::optional<Value> arg = std::nullopt);
};

using AnimClipPtr = std::shared_ptr<const AnimationClip>;

/// States of clips and the switches between them, shared by every animator that uses it.
struct AnimatorController {
    struct State {
        std::string name;
        AnimClipPtr clip;
        float speed = 1;
    };
    struct Condition {
        std::string param;
        bool value = true;
    };
    struct Transition {
        std::string from;  // "" leaves any other state
        std::string to;
        std::vector<Condition> when;
        std::optional<float> exitTime;  // normalised time the state must reach first
    };

    std::vector<State> states;  // the first is where an animator starts
    std::vector<Transition> transitions;
    std::vector<std::pair<std::string, bool>> bools;  // parameters and their starting values

    AnimatorController& state(std::string name, AnimClipPtr clip, float speed = 1);
    AnimatorController& transition(std::string from, std::string to, std::vector<Condition> when,
                                   std::optional<float> exitTime = std::nullopt);
    AnimatorController& boolean(std::string name, bool initial = false);
    const State* findState(std::string_view name) const;
};

using AnimControllerPtr = std::shared_ptr<const AnimatorController>;

}  // namespace rr
