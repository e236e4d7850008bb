/*
 * Leads a new player through the controls, one prompt at a time. At start it either switches
 * itself off or hides the buttons and shows the race prompt; the other Show methods are called
 * from outside as the lesson goes on. Each goes through pointAt, which opens the panel, reveals
 * one button and moves the arrow to it. Buttons revealed earlier are not hidden again, so the
 * controls build up.
 */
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

// The fallback values are classic mode, level 1 and orientation 1, so a player with nothing saved
// gets the tutorial; a saved level 2 turns it off.
void TutorialsManager::start() {
    // The first course is shared with the time mode, where the player already knows the controls.
    const bool firstClassicLevel =
        PlayerPrefs::GetInt(PrefKeys::_CURRENT_MODE_PP, mode::kClassic) == mode::kClassic &&
        PlayerPrefs::GetInt(_CAMPIAGN_CURRENT_LEVEL_PP, 1) == 1;
    // The arrows point at the right-handed layout's buttons.
    if (!firstClassicLevel || PlayerPrefs::GetInt(keys::kOrientation, 1) != 1) {
        gameObject().setActive(false);
        // Leaves before the hiding below, so in other levels this component does not touch the
        // control buttons.
        return;
    }
    for (auto* b : {&RaceButton, &BrakeButton, &RightTiltButton, &LeftTiltButton, &JumpButton})
        show(*b, false);
    show(BrakeButtonArrow, false);
    ShowRaceButton();
}

// `arrow` must be one of this object's own arrow members, because the loop compares addresses: a
// copy of the reference would match none and hide all four.
void TutorialsManager::pointAt(Ref<GameObject>& button, Ref<GameObject>& arrow) {
    show(TutorialsPanel, true);
    show(button, true);
    // One marker at a time: the one on the control the prompt is about.
    for (auto* a : {&RaceButtonArrow, &BrakeButtonArrow, &RightTiltButtonArrow, &LeftTiltButtonArrow})
        show(*a, a == &arrow);
}

void TutorialsManager::ShowRaceButton() {
    pointAt(RaceButton, RaceButtonArrow);
}

void TutorialsManager::ShowTiltRight() {
    pointAt(RightTiltButton, RightTiltButtonArrow);
}

void TutorialsManager::ShowTiltLeft() {
    pointAt(LeftTiltButton, LeftTiltButtonArrow);
}

void TutorialsManager::ShowBrake() {
    pointAt(BrakeButton, BrakeButtonArrow);
}

// Hides just the panel; the next prompt opens it again through pointAt.
void TutorialsManager::HideTutorialsPanel() {
    show(TutorialsPanel, false);
}

}  // namespace rr::game
