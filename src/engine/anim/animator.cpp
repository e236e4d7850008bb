/*
 * Moves animators through their controllers' states and writes the sampled poses to their objects.
 * Once a frame AnimationSystem advances the animators that onEnable registered: plain transitions
 * first, then time, then events, then transitions with an exit time, then the pose. State changes
 * go through enter, which raises generation_; code that has just run events compares it and stops
 * if the state was changed under it.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/runtime.h"

namespace rr {
namespace {
// A looping clip shorter than a frame could otherwise spin through thousands of cycles in one advance.
constexpr int kMaxCyclesPerAdvance = 64;
// currentState returns a reference, so the answer for no state needs an object that outlives the
// call.
const std::string kNoState;
// Frame times summed in floating point land a hair short of round numbers; an event that is that
// close counts as reached, and the same window keeps it from firing again next frame.
constexpr double kTimeSlack = 1e-6;
}  // namespace

RR_DESCRIBE(Animator, Component) {
    d.field("speed", &Animator::speed);
    d.get("state", [](const Animator& a) { return a.currentState(); });
    d.get("normalizedTime", [](const Animator& a) { return a.normalizedTime(); });
    d.op("Play", &Animator::playState);
}

// The booleans are copied because the controller is shared and const, while each animator changes
// its own values.
void Animator::setController(AnimControllerPtr c) {
    controller_ = std::move(c);
    bools_ = controller_ ? controller_->bools : decltype(bools_){};
    enter(0, 0);
}

const AnimatorController::State* Animator::current() const {
    return controller_ && state_ < controller_->states.size() ? &controller_->states[state_] : nullptr;
}

const std::string& Animator::currentState() const {
    auto* s = current();
    return s ? s->name : kNoState;
}

float Animator::clipLength(size_t index) const {
    if (!controller_ || index >= controller_->states.size() || !controller_->states[index].clip) return 0;
    return controller_->states[index].clip->length;
}

// Wraps 2.5 s in a looping 1 s clip to 0.5 and holds a clip that does not loop at its end. The
// length test keeps fmod from dividing by zero.
float Animator::stateTime() const {
    auto* s = current();
    if (!s || !s->clip || s->clip->length <= 0) return float(time_);
    if (s->clip->loop) return float(std::fmod(time_, double(s->clip->length)));
    return float(std::min(time_, double(s->clip->length)));
}

float Animator::normalizedTime() const {
    auto* s = current();
    if (!s || !s->clip || s->clip->length <= 0) return 0;
    return float(time_ / s->clip->length);
}

// Marks the state fresh so that events at exactly the entry time fire on the next advance; the
// usual window leaves its start out.
void Animator::enter(size_t stateIndex, double time) {
    state_ = stateIndex;
    time_ = time;
    freshState_ = true;
    ++generation_;
}

void Animator::play(std::string_view name, float normalizedTime) {
    if (controller_)
        for (size_t i = 0; i < controller_->states.size(); ++i) {
            const auto& s = controller_->states[i];
            if (s.name != name) continue;
            enter(i, s.clip ? double(normalizedTime) * s.clip->length : 0);
            // system_ is null while the animator is disabled, so this tells onEnable to keep the
            // state chosen here and not go back to the first.
            playedWhileOff_ = system_ == nullptr;
            applyPose();
            return;
        }
    runtime().log().error(fmt::format("Animator on \"{}\": no state \"{}\"", gameObject().path(), name));
}

void Animator::setBool(std::string_view name, bool value) {
    for (auto& [n, v] : bools_)
        if (n == name) {
            v = value;
            return;
        }
    runtime().log().error(fmt::format("Animator on \"{}\": no boolean \"{}\"", gameObject().path(), name));
}

bool Animator::getBool(std::string_view name) const {
    for (const auto& [n, v] : bools_)
        if (n == name) return v;
    return false;
}

bool Animator::conditionsHold(const AnimatorController::Transition& t) const {
    return std::all_of(t.when.begin(), t.when.end(),
                       [this](const AnimatorController::Condition& c) { return getBool(c.param) == c.value; });
}

bool Animator::takeTransition(bool atExit) {
    const std::string& from = currentState();
    for (const auto& t : controller_->transitions) {
        // Each call considers one kind only: transitions without an exit time before time moves,
        // those with one after it. The first that fits, in list order, wins.
        if (t.exitTime.has_value() != atExit) continue;
        // A transition from any state never re-enters the state it leads to.
        if (t.from.empty() ? t.to == from : t.from != from) continue;
        // Time is not wrapped here, so an exit time of 1.5 on a looping clip means halfway through
        // the second cycle.
        if (atExit && normalizedTime() < *t.exitTime) continue;
        if (!conditionsHold(t)) continue;
        for (size_t i = 0; i < controller_->states.size(); ++i)
            if (controller_->states[i].name == t.to) {
                enter(i, 0);
                return true;
            }
    }
    return false;
}

void Animator::fireEvents(double from, double to, bool inclusive) {
    const AnimationClip* clip = current() ? current()->clip.get() : nullptr;
    if (!clip || clip->events.empty()) return;
    const double len = clip->length;
    struct Due {
        double at;
        size_t index;
    };
    std::vector<Due> due;
    auto collect = [&](double base) {
        for (size_t i = 0; i < clip->events.size(); ++i) {
            double at = base + clip->events[i].time;
            // The window leaves out its start and takes in its end, so an event on the border of
            // two frames fires once; a fresh state takes in the start too.
            if ((inclusive ? at >= from : at > from + kTimeSlack) && at <= to + kTimeSlack) due.push_back({at, i});
        }
    };
    if (clip->loop && len > 0) {
        // Cycles count from time 0 of the state: going from 0.9 to 1.3 in a 1 s clip covers cycles
        // 0 and 1, so an event at 0.2 fires at 1.2.
        double first = std::floor(from / len), last = std::floor((to + kTimeSlack) / len);
        for (double c = first; c <= last && c - first < kMaxCyclesPerAdvance; ++c) collect(c * len);
    } else {
        collect(0);
    }
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });

    const uint64_t gen = generation_;
    for (const Due& d : due) {
        const AnimationEvent& e = clip->events[d.index];
        runtime().call(gameObject(), e.op, e.arg);
        // An event may switch state, or turn this animator or its object off: the rest are void.
        if (gen != generation_ || !isActiveAndEnabled()) return;
    }
}

void Animator::advance(double dt) {
    if (!controller_ || !current()) return;
    takeTransition(false);
    const auto* s = current();
    // Clamped at 0, so a negative speed holds the pose and does not run it backwards.
    double step = std::max(0.0, dt * speed * s->speed);
    double from = time_, to = time_ + step;
    // Stops at the clip's end. The inner max matters when play entered beyond it: from 3 s in a 2
    // s clip, time stays at 3 and does not jump back.
    if (s->clip && !s->clip->loop) to = std::min(to, std::max(from, double(s->clip->length)));
    // Read and cleared before the events run, because an event that enters a new state sets the
    // flag again and that must survive.
    bool inclusive = freshState_;
    freshState_ = false;
    time_ = to;
    const uint64_t gen = generation_;
    fireEvents(from, to, inclusive);
    if (gen != generation_ || !isActiveAndEnabled()) return;
    takeTransition(true);
    applyPose();
}

void Animator::applyPose() {
    const auto* s = current();
    if (!s || !s->clip) return;
    const float t = stateTime();
    for (const auto& tr : s->clip->tracks) {
        Transform* target = tr.path.empty() ? &transform() : transform().find(tr.path);
        if (!target) continue;
        Vec3 v = tr.sample(t);
        switch (tr.property) {
            case TrackProperty::LocalPosition: target->setLocalPosition(v); break;
            case TrackProperty::LocalEulerAngles: target->setLocalEulerAngles(v); break;
            case TrackProperty::LocalScale: target->setLocalScale(v); break;
            case TrackProperty::Active: target->gameObject().setActive(v.x >= 0.5f); break;
            case TrackProperty::Field:
                // The first component with a settable field of this name takes the value; later
                // ones are not touched.
                for (auto& c : target->gameObject().components()) {
                    const FieldDesc* f = c->classDesc().field(tr.field);
                    if (f && f->set) {
                        f->set(*c, v.x);
                        break;
                    }
                }
                break;
        }
        // An Active track may have switched off this animator's own object; the remaining tracks
        // are then left alone.
        if (!isActiveAndEnabled()) return;
    }
}

void Animator::onEnable() {
    bools_ = controller_ ? controller_->bools : decltype(bools_){};
    // A state played while switched off is where the owner wants it to start (an object that plays
    // its child's animation as it comes on may run before the child is enabled).
    if (!playedWhileOff_) enter(0, 0);
    playedWhileOff_ = false;
    system_ = &runtime().service<AnimationSystem>();
    system_->animators_.push_back(this);
}

void Animator::onDisable() {
    if (system_) std::erase(system_->animators_, this);
    system_ = nullptr;
}

void AnimationSystem::afterUpdate() {
    // Events may enable or disable animators while this runs; walk a copy and skip the ones turned off.
    walk_.assign(animators_.begin(), animators_.end());
    const Time& t = rt_.time();
    for (Animator* a : walk_) {
        if (a->system_ != this) continue;
        // Unscaled time keeps an animator moving while the time scale is 0.
        a->advance(a->updateMode == Animator::UpdateMode::Unscaled ? t.unscaledDeltaTime : t.deltaTime);
    }
}

}  // namespace rr
