#pragma once
// Panels that take themselves away: a notice that hides after a while, a loading animation that plays
// for one real second whatever the game's time scale, and the first-run marker.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/statics.h"

namespace rr {
class Animator;
}

namespace rr::game {

/// Hides `panel` `time` scaled seconds after each time it is enabled.
class DisableMe : public Component {
    RR_COMPONENT(DisableMe)
  public:
    static inline Published<DisableMe> instance;
    Ref<GameObject> panel;
    float time = 2;

    void killMe();

  protected:
    void awake() override;
    void onEnable() override;
    void onDestroy() override;
};

/// Plays its child animator's "loading" state by hand on real time for one second, then deactivates its
/// own object: the animation runs even while the game is paused at time scale 0.
class OnEnableKillThis : public Component {
    RR_COMPONENT(OnEnableKillThis)
  public:
    Ref<Animator> childAnimator;
    float animationTime = 0;

  protected:
    void onEnable() override;

  private:
    Routine playLoading();
};

/// The first-run marker; the menu's first-run panels are switched by the menu itself.
class FirstTimeDisable : public Component {
    RR_COMPONENT(FirstTimeDisable)
  public:
    static inline Published<FirstTimeDisable> instance;
    void SetObject() {}

  protected:
    void awake() override;
    void onDestroy() override;
};

}  // namespace rr::game
