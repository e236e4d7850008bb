#include "game/menus/tutorials_manager.h"

#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/core/show.h"

namespace rr::game {

RR_DESCRIBE(TutorialsManager, Component) {
    d.ref("RaceButton", &TutorialsManager::RaceButton)
        .ref("BrakeButton", &TutorialsManager::BrakeButton)
        .ref("RightTiltButton", &TutorialsManager::RightTiltButton)
        .ref("LeftTiltButton", &TutorialsManager::LeftTiltButton)
        .ref("JumpButton", &TutorialsManager::JumpButton)
        .ref("RaceButtonArrow", &TutorialsManager::RaceButtonArrow)
        .ref("BrakeButtonArrow", &TutorialsManager::BrakeButtonArrow)
        .ref("RightTiltButtonArrow", &TutorialsManager::RightTiltButtonArrow)
        .ref("LeftTiltButtonArrow", &TutorialsManager::LeftTiltButtonArrow)
        .ref("TutorialsPanel", &TutorialsManager::TutorialsPanel)
        .op("ShowRaceButton", &TutorialsManager::ShowRaceButton)
        .op("ShowTiltRight", &TutorialsManager::ShowTiltRight)
        .op("ShowTiltLeft", &TutorialsManager::ShowTiltLeft)
        .op("ShowBrake", &TutorialsManager::ShowBrake)
        .op("HideTutorialsPanel", &TutorialsManager::HideTutorialsPanel);
}

void TutorialsManager::awake() {
    instance.set(this);
}

void TutorialsManager::onDestroy() {
    instance.clearIf(this);
}

void TutorialsManager::start() {
    // The first course is shared with the time mode, where the player already knows the controls.
    const bool firstClassicLevel =
        PlayerPrefs::GetInt(PrefKeys::_CURRENT_MODE_PP, mode::kClassic) == mode::kClassic &&
        PlayerPrefs::GetInt(_CAMPIAGN_CURRENT_LEVEL_PP, 1) == 1;
    // The arrows point at the right-handed layout's buttons.
    if (!firstClassicLevel || PlayerPrefs::GetInt(keys::kOrientation, 1) != 1) {
        gameObject().setActive(false);
        return;
    }
    for (auto* b : {&RaceButton, &BrakeButton, &RightTiltButton, &LeftTiltButton, &JumpButton})
        show(*b, false);
    show(BrakeButtonArrow, false);
    ShowRaceButton();
}

void TutorialsManager::ShowRaceButton() {
    show(RaceButton, true);
    show(RaceButtonArrow, true);
    show(TutorialsPanel, true);
    show(RightTiltButtonArrow, false);
    show(LeftTiltButtonArrow, false);
}

void TutorialsManager::ShowTiltRight() {
    show(TutorialsPanel, true);
    show(RightTiltButtonArrow, true);
    show(RightTiltButton, true);
    show(RaceButtonArrow, false);
    show(BrakeButtonArrow, false);
}

void TutorialsManager::ShowTiltLeft() {
    show(TutorialsPanel, true);
    show(LeftTiltButtonArrow, true);
    show(LeftTiltButton, true);
    show(RaceButtonArrow, false);
    show(RightTiltButtonArrow, false);
    show(BrakeButtonArrow, false);
}

void TutorialsManager::ShowBrake() {
    show(TutorialsPanel, true);
    show(BrakeButton, true);
    show(BrakeButtonArrow, true);
    show(RaceButtonArrow, false);
    show(RightTiltButtonArrow, false);
}

void TutorialsManager::HideTutorialsPanel() {
    show(TutorialsPanel, false);
}

}  // namespace rr::game
