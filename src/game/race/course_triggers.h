#pragma once
// The trigger volumes of a course that drive the level manager: the finish, the failure zones, the
// mid-point marker and the throttle hint.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::game {

/// The finish volume. The first rider collider through ends the failing phase, the next one clears.
class ClearTrigger : public Component {
    RR_COMPONENT(ClearTrigger)
public:
    static inline Published<ClearTrigger> instance;
    void onTriggerEnter(Collider& other) override;

protected:
    void awake() override { instance.set(this); }
    void onDestroy() override { instance.clearIf(this); }
};

/// A zone the front wheel must not reach (under the course, behind a gap).
class FailureTrigger : public Component {
    RR_COMPONENT(FailureTrigger)
public:
    static inline Published<FailureTrigger> instance;
    void onTriggerEnter(Collider& other) override;

protected:
    void awake() override { instance.set(this); }
    void onDestroy() override { instance.clearIf(this); }
};

/// Marks the middle of the course between the start and the finish; riding through it does nothing.
class MidPoint : public Component {
    RR_COMPONENT(MidPoint)
public:
    static inline Published<MidPoint> instance;
    Ref<GameObject> PlayerPosition;
    float z = 0;

protected:
    void awake() override { instance.set(this); }
    void start() override;
    void onDestroy() override { instance.clearIf(this); }
};

/// A stretch that asks for the throttle: riding it without throttle slows time to normal speed and
/// shows the hint.
class PressRace : public Component {
    RR_COMPONENT(PressRace)
public:
    static inline Published<PressRace> instance;
    Ref<GameObject> PressRacePanelRight, PressRacePanelLeft;
    bool pressRace = false;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

protected:
    void awake() override { instance.set(this); }
    void start() override;
    void fixedUpdate() override;
    void onDestroy() override { instance.clearIf(this); }

private:
    void showPanels(bool on);
};

}  // namespace rr::game
