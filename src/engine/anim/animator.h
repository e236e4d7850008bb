#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace rr {

class AnimationSystem;

/// Plays the states of an animator controller on its object and the objects below it: keyframed
/// properties, events that call named operations at their times, booleans that switch states.
/// It advances after the frame updates, on scaled time unless told to use real time. Enabling it
/// starts over in the first state (or the one played while it was off) with the booleans at their
/// starting values.
class Animator : public Component {
    RR_COMPONENT(Animator)
public:
    enum class UpdateMode { Scaled, Unscaled };

    void setController(AnimControllerPtr c);
    const AnimControllerPtr& controller() const { return controller_; }

    /// Multiplies the advance of time; 0 holds the pose where it is.
    float speed = 1;
    UpdateMode updateMode = UpdateMode::Scaled;

    /// Switches to `state` at a normalised time (0 start, 1 end) and shows that pose at once. An
    /// unknown state is a logged error and changes nothing.
    void play(std::string_view state, float normalizedTime = 0);
    void playState(std::string state) { play(state); }
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;

    const std::string& currentState() const;
    /// Seconds into the current state's clip (looping clips wrap).
    float stateTime() const;
    /// Time in the current state over its clip's length; grows past 1 for a looping clip.
    float normalizedTime() const;
    /// Length of the controller's `index`-th state's clip; 0 when there is none.
    float clipLength(size_t index = 0) const;

    /// Moves time on by `dt` seconds (before `speed`), firing events and switching states.
    void advance(double dt);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class AnimationSystem;
    const AnimatorController::State* current() const;
    void enter(size_t stateIndex, double time);
    bool takeTransition(bool atExit);
    bool conditionsHold(const AnimatorController::Transition& t) const;
    void fireEvents(double from, double to, bool inclusive);
    void applyPose();

    AnimControllerPtr controller_;
    std::vector<std::pair<std::string, bool>> bools_;
    size_t state_ = 0;
    double time_ = 0;          // seconds into the state, unwrapped
    bool freshState_ = true;   // events at the entry time still to fire
    uint64_t generation_ = 0;  // grows on each state change, so events can tell they were overtaken
    bool playedWhileOff_ = false;
    AnimationSystem* system_ = nullptr;
};

/// Advances every enabled animator once a frame, after the updates and tweens.
class AnimationSystem : public RuntimeService {
public:
    explicit AnimationSystem(Runtime& rt) : rt_(rt) {}
    void afterUpdate() override;

private:
    friend class Animator;
    Runtime& rt_;
    std::vector<Animator*> animators_;
    std::vector<Animator*> walk_;  // the copy afterUpdate walks, kept so a frame allocates nothing
};

}  // namespace rr
