#pragma once
// The first-level walk-through of the controls: the ride starts with only the race button, and trigger
// volumes along the course freeze the game to show each further control with a pointer arrow.
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/statics.h"
#include "game/core/pref_keys.h"

namespace rr::game {

class TutorialsManager : public Component {
    RR_COMPONENT(TutorialsManager)
  public:
    static inline Published<TutorialsManager> instance;

    static constexpr std::string_view _CAMPIAGN_CURRENT_LEVEL_PP = PrefKeys::_CAMPIAGN_CURRENT_LEVEL_PP;

    Ref<GameObject> RaceButton, BrakeButton, RightTiltButton, LeftTiltButton, JumpButton;
    Ref<GameObject> RaceButtonArrow, BrakeButtonArrow, RightTiltButtonArrow, LeftTiltButtonArrow;
    Ref<GameObject> TutorialsPanel;

    void ShowRaceButton();
    void ShowTiltRight();
    void ShowTiltLeft();
    void ShowBrake();
    /// The prompt's close control: the panel goes, the buttons shown so far stay.
    void HideTutorialsPanel();

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};

class LevelManager;

/// The on-screen controls the tutorial shows one by one; the riding display builds them.
struct TutorialControls {
    GameObject* race = nullptr;
    GameObject* brake = nullptr;
    GameObject* tiltRight = nullptr;
    GameObject* tiltLeft = nullptr;
    GameObject* jump = nullptr;
};

namespace build {
/// The tutorial's "TutorialsManager", its prompt panel and a pointer arrow on each control. The panel
/// is one tap target: tapping it hides it and gives the ride back its time scale through the level
/// manager.
TutorialsManager& tutorials(Runtime& rt, GameObject& canvas, LevelManager& lm,
                            const TutorialControls& controls);
}  // namespace build

}  // namespace rr::game
