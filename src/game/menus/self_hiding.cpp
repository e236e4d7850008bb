/*
 * Two timed ways for a panel to go away, plus a published marker. DisableMe counts on the
 * runtime's tweens; OnEnableKillThis runs a routine against the unscaled clock and switches off
 * its own object, so the next enable starts afresh.
 */
#include "game/menus/self_hiding.h"

#include "engine/anim/animator.h"
#include "engine/core/runtime.h"

namespace rr::game {

RR_DESCRIBE(DisableMe, Component) {
    d.ref("panel", &DisableMe::panel).field("time", &DisableMe::time).op("killMe", &DisableMe::killMe);
}

void DisableMe::awake() {
    instance.set(this);
}
void DisableMe::onDestroy() {
    instance.clearIf(this);
}

void DisableMe::onEnable() {
    runtime().tweens().delayedCall(this, time, [this] { killMe(); });
}

void DisableMe::killMe() {
    if (panel) panel->setActive(false);
}

RR_DESCRIBE(OnEnableKillThis, Component) {
    d.ref("childAnimator", &OnEnableKillThis::childAnimator).field("animationTime", &OnEnableKillThis::animationTime);
}

void OnEnableKillThis::onEnable() {
    childAnimator = gameObject().getComponentInChildren<Animator>();
    // At speed 0 the animator does not advance by itself; playLoading sets the position each
    // frame.
    if (childAnimator) childAnimator->speed = 0;
    startRoutine(playLoading());
}

Routine OnEnableKillThis::playLoading() {
    animationTime = 0;
    if (childAnimator) childAnimator->play("loading", 0);
    const double end = runtime().time().unscaledTime + 1;
    // The small margin stops a rounding error in the summed clock from costing one more frame.
    while (runtime().time().unscaledTime + 1e-9 < end) {
        co_await nextFrame();
        if (childAnimator) {
            float length = childAnimator->clipLength(0);
            // Progress is a fraction of the clip: a 0.1 s frame of a 2 s clip adds 0.05.
            if (length > 0) animationTime += float(runtime().time().unscaledDeltaTime) / length;
            childAnimator->play("loading", animationTime);
        }
    }
    gameObject().setActive(false);
}

RR_DESCRIBE(FirstTimeDisable, Component) {
    d.op("SetObject", &FirstTimeDisable::SetObject);
}

void FirstTimeDisable::awake() {
    instance.set(this);
}
void FirstTimeDisable::onDestroy() {
    instance.clearIf(this);
}

}  // namespace rr::game
