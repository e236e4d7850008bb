#include "game/riding/controls_manager.h"

#include "engine/ui/ui_tween.h"
#include "game/core/player_prefs.h"
#include "game/menus/sound_manager.h"

namespace rr::game {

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

void ControlsManager::applyStored() { SetOrientation(PlayerPrefs::GetInt(_ORIENTATION_PP, 1), 0); }

namespace {
void setActive(const Ref<GameObject>& go, bool on) {
    if (go) go->setActive(on);
}
void shake(const Ref<GameObject>& go) {
    if (!go) return;
    if (auto* rt = go->getComponent<ui::RectTransform>())
        ui::doShakeAnchorPos(*rt, 0.5f, Vec2{0, 5}, 20, 90, false, true);
}
}  // namespace

void ControlsManager::showLayout(bool right) {
    if (!RightOrientation || !LeftOrientation) return;
    RightOrientation->setActive(right);
    LeftOrientation->setActive(!right);
}

void ControlsManager::SetOrientation(int choice, int /*nosound*/) {
    if (choice == 1) {
        showLayout(true);
        setActive(RightOrientationButton, false);
        setActive(LeftOrientationButton, true);
        shake(LeftOrientationButtonOn);
        PlayerPrefs::SetInt(_ORIENTATION_PP, 1);
    } else if (choice == 0) {
        showLayout(false);
        setActive(RightOrientationButton, true);
        setActive(LeftOrientationButton, false);
        shake(RightOrientationButton);
        PlayerPrefs::SetInt(_ORIENTATION_PP, 0);
    }
}

void ControlsManager::SetOrientation(int choice) {
    setActive(RightOrientationButton, false);
    setActive(LeftOrientationButton, false);
    if (choice == 1) {
        setActive(RightOrientationButton, false);
        setActive(LeftOrientationButton, true);
        shake(RightOrientationButtonOn);
        PlayerPrefs::SetInt(_ORIENTATION_PP, 1);
        showLayout(true);
    } else if (choice == 0) {
        setActive(RightOrientationButton, true);
        setActive(LeftOrientationButton, false);
        shake(LeftOrientationButtonOn);
        PlayerPrefs::SetInt(_ORIENTATION_PP, 0);
        showLayout(false);
    }
    applyStored();
    if (SoundManager::instance) SoundManager::instance->PlayAudio(SoundEffect::Click);
}

}  // namespace rr::game
