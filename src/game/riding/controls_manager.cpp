/*
 * Applies the right-handed or left-handed layout and keeps the toggle buttons and the stored
 * choice in step with it. At start the stored choice goes through the two-argument SetOrientation;
 * a press goes through the one-argument overload, which stores the new choice and then runs that
 * same stored path again. The button left showing is the one for the layout not in use.
 */
#include "game/riding/controls_manager.h"

#include "engine/ui/ui_tween.h"
#include "game/core/player_prefs.h"
#include "game/core/show.h"
#include "game/core/sound_manager.h"

namespace rr::game {

// SetOrientation is overloaded, so the cast is needed to pick the one-argument form for the op.
RR_DESCRIBE(ControlsManager, Component) {
    d.ref("RightOrientation", &ControlsManager::RightOrientation)
        .ref("LeftOrientation", &ControlsManager::LeftOrientation)
        .ref("RightOrientationButton", &ControlsManager::RightOrientationButton)
        .ref("LeftOrientationButton", &ControlsManager::LeftOrientationButton)
        .ref("RightOrientationButtonOn", &ControlsManager::RightOrientationButtonOn)
        .ref("LeftOrientationButtonOn", &ControlsManager::LeftOrientationButtonOn)
        .op("SetOrientation", static_cast<void (ControlsManager::*)(int)>(&ControlsManager::SetOrientation));
}

void ControlsManager::awake() { instance.set(this); }
void ControlsManager::onDestroy() { instance.clearIf(this); }
void ControlsManager::start() { applyStored(); }

// With nothing stored yet the choice is 1, right-handed, and applying it also writes it to the
// prefs.
void ControlsManager::applyStored() { SetOrientation(PlayerPrefs::GetInt(_ORIENTATION_PP, 1), 0); }

namespace {
void shake(const Ref<GameObject>& go) {
    if (!go) return;
    if (auto* rt = go->getComponent<ui::RectTransform>())
        ui::doShakeAnchorPos(*rt, 0.5f, Vec2{0, 5}, 20, 90, false, true);
}
}  // namespace

void ControlsManager::showLayout(bool right) {
    // Both layouts are needed: with just one of them set, neither is touched.
    if (!RightOrientation || !LeftOrientation) return;
    RightOrientation->setActive(right);
    LeftOrientation->setActive(!right);
}

// A choice other than 0 or 1 changes nothing here, neither buttons nor prefs.
void ControlsManager::SetOrientation(int choice, int /*nosound*/) {
    if (choice == 1) {
        showLayout(true);
        show(RightOrientationButton, false);
        show(LeftOrientationButton, true);
        shake(LeftOrientationButtonOn);
        PlayerPrefs::SetInt(_ORIENTATION_PP, 1);
    } else if (choice == 0) {
        showLayout(false);
        show(RightOrientationButton, true);
        show(LeftOrientationButton, false);
        shake(RightOrientationButton);
        PlayerPrefs::SetInt(_ORIENTATION_PP, 0);
    }
}

// Both buttons are hidden first, so a choice other than 0 or 1 stores nothing and relies on
// applyStored to bring one back. With 0 stored, a choice of 7 ends with the right button showing
// again.
void ControlsManager::SetOrientation(int choice) {
    show(RightOrientationButton, false);
    show(LeftOrientationButton, false);
    if (choice == 1) {
        show(RightOrientationButton, false);
        show(LeftOrientationButton, true);
        shake(RightOrientationButtonOn);
        PlayerPrefs::SetInt(_ORIENTATION_PP, 1);
        showLayout(true);
    } else if (choice == 0) {
        show(RightOrientationButton, true);
        show(LeftOrientationButton, false);
        shake(LeftOrientationButtonOn);
        PlayerPrefs::SetInt(_ORIENTATION_PP, 0);
        showLayout(false);
    }
    // Has to follow the SetInt calls above, since it reads the choice back from the prefs.
    applyStored();
    if (SoundManager::instance) SoundManager::instance->PlayAudio(SoundEffect::Click);
}

}  // namespace rr::game
