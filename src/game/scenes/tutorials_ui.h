#pragma once
// The first level's walk-through of the controls: its prompts laid out over the riding display, and the
// trigger volumes along the course that bring them up.
#include "engine/core/runtime.h"

namespace rr::game {

class LevelManager;
class TutorialsManager;
class TutorialsTrigger;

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
/// manager. It lies on `hud`, the riding display that holds the controls, so a prompt is never up
/// while its control is not (during the countdown the display is down).
TutorialsManager& tutorials(Runtime& rt, GameObject& canvas, GameObject& hud, LevelManager& lm,
                            const TutorialControls& controls);
/// A prompt volume of `size` at `position` under `parent` (the first course), showing `direction`.
TutorialsTrigger& tutorialTrigger(Runtime& rt, GameObject& parent, Vec3 position, Vec3 size, int direction);
}  // namespace build

}  // namespace rr::game
