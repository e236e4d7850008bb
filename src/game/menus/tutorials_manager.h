#pragma once
// The first-level walk-through of the controls: the ride starts with only the race button, and trigger
// volumes along the course freeze the game to show each further control with a pointer arrow.
#include <string_view>

#include "engine/core/object.h"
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

  private:
    /// Brings up the prompt with `button` on screen and `arrow` the only marker lit.
    void pointAt(Ref<GameObject>& button, Ref<GameObject>& arrow);
};

}  // namespace rr::game
