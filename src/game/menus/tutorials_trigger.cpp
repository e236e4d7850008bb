/*
 * Stops game time when the front wheel enters a course volume and has TutorialsManager show the
 * control picked by DirectionTest, then removes the volume.
 */
#include "game/menus/tutorials_trigger.h"

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/content/course.h"
#include "game/menus/tutorials_manager.h"

namespace rr::game {

RR_DESCRIBE(TutorialsTrigger, Component) {
    d.category(kCourseComponent);
    d.field("DirectionTest", &TutorialsTrigger::DirectionTest);
}

void TutorialsTrigger::awake() {
    instance.set(this);
}

void TutorialsTrigger::onDestroy() {
    // A trigger created later may have taken over instance, so this one withdraws only its own
    // entry.
    instance.clearIf(this);
}

void TutorialsTrigger::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("FrontWheel")) return;
    runtime().setTimeScale(0);
    if (TutorialsManager* tm = TutorialsManager::instance.get()) {
        switch (DirectionTest) {
            case kTiltLeft:
                tm->ShowTiltLeft();
                break;
            case kTiltRight:
                tm->ShowTiltRight();
                break;
            case kBrake:
                tm->ShowBrake();
                break;
            default:
                break;
        }
    }
    // Real time, so the volume is gone while the game stands still and cannot prompt twice.
    GameObject& self = gameObject();
    // At time scale 0 a delay counted in game time would never run out, so the last argument
    // selects real time.
    runtime().tweens().delayedCall(
        this, kRemoveDelay, [&self] { self.runtime().destroy(self); }, true);
}

}  // namespace rr::game
