#pragma once
// A trigger volume along the first course that freezes the game and shows one control, once.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::game {

class TutorialsTrigger : public Component {
    RR_COMPONENT(TutorialsTrigger)
  public:
    /// The last trigger created.
    static inline Published<TutorialsTrigger> instance;

    static constexpr int kBrake = 0;
    static constexpr int kTiltRight = 1;
    static constexpr int kTiltLeft = 2;
    /// Seconds of real time before a fired trigger removes itself.
    static constexpr float kRemoveDelay = 0.05f;

    /// Which control this prompt shows: 0 brake, 1 tilt right, 2 tilt left.
    int DirectionTest = 0;

    void onTriggerEnter(Collider& other) override;

  protected:
    void awake() override;
    void onDestroy() override;
};

}  // namespace rr::game
