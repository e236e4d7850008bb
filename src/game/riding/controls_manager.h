#pragma once
// Switches between the right-handed and left-handed on-screen control layouts and remembers the choice.
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "game/core/pref_keys.h"

namespace rr::game {

class ControlsManager : public Component {
    RR_COMPONENT(ControlsManager)
public:
    static inline Published<ControlsManager> instance;
    static constexpr std::string_view _ORIENTATION_PP = keys::kOrientation;

    // The two layouts; a scene may have neither, and the toggle buttons still switch and store.
    Ref<GameObject> RightOrientation, LeftOrientation;
    // The settings panel's layout toggles and their highlighted states.
    Ref<GameObject> RightOrientationButton, LeftOrientationButton;
    Ref<GameObject> RightOrientationButtonOn, LeftOrientationButtonOn;

    /// Applies a layout quietly (1 right, 0 left); the second argument is not used.
    void SetOrientation(int choice, int nosound);
    /// The settings panel's buttons: applies and stores a layout, with the click sound.
    void SetOrientation(int choice);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void applyStored();
    void showLayout(bool right);
};

}  // namespace rr::game
