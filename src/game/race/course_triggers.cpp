/*
 * Connects a course's trigger volumes to the run: the finish and the failure zones report to the
 * level manager, the throttle hint steers the time scale, and a marker places itself halfway along
 * the course. Volumes react by tag, the failure zones to the front wheel and the others to the
 * player. The level manager's canFail flag links finish and failure: the finish lowers it, and a
 * failure zone does nothing while it is down.
 */
#include "game/race/course_triggers.h"

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/course.h"
#include "game/core/bike_controls.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/core/show.h"
#include "game/race/level_manager.h"

namespace rr::game {

RR_DESCRIBE(ClearTrigger, Component) { d.category(kCourseComponent); }
RR_DESCRIBE(FailureTrigger, Component) { d.category(kCourseComponent); }
RR_DESCRIBE(MidPoint, Component) {
    d.ref("PlayerPosition", &MidPoint::PlayerPosition).field("z", &MidPoint::z);
}
RR_DESCRIBE(PressRace, Component) {
    d.category(kCourseComponent);
    d.ref("PressRacePanelRight", &PressRace::PressRacePanelRight)
        .ref("PressRacePanelLeft", &PressRace::PressRacePanelLeft)
        .field("pressRace", &PressRace::pressRace);
}

namespace {
void hideMesh(GameObject& go) {
    if (auto* mesh = go.getComponent<MeshRenderer>()) mesh->setEnabled(false);
}
}  // namespace

void ClearTrigger::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    LevelManager* lm = LevelManager::instance.get();
    if (!lm) return;
    // LevelClear runs before canFail drops, so it sees the flag as it stood when this collider
    // came in.
    lm->LevelClear();
    lm->canFail = false;
}

void FailureTrigger::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("FrontWheel")) return;
    if (LevelManager* lm = LevelManager::instance.get(); lm && lm->canFail) lm->LevelFailed();
}

void MidPoint::start() {
    // This stands in for the finish when there is no level manager, the mode has no end points
    // here, or the level has none: with a start at 0 the marker then sits at 0.5.
    float finishZ = 1;
    if (LevelManager* lm = LevelManager::instance.get()) {
        int m = PlayerPrefs::GetInt(LevelManager::_CURRENT_MODE_PP, 1);
        const std::vector<Ref<GameObject>>* ends = nullptr;
        if (m == mode::kClassic || m == mode::kTime) ends = &lm->LevelEndPoints;
        else if (m == mode::kDifficult) ends = &lm->DifficultLevelEndPoints;
        if (ends) {
            int level = PlayerPrefs::GetInt(mode::currentLevelKey(m), 1);
            // Levels count from 1 and the list from 0, so level 3 reads entry 2.
            if (level >= 1 && size_t(level) <= ends->size() && (*ends)[size_t(level - 1)])
                finishZ = (*ends)[size_t(level - 1)]->transform().position().z;
        }
    }
    float startZ = PlayerPosition ? PlayerPosition->transform().position().z : 0;
    z = (finishZ + startZ) / 2;
    transform().setPosition(Vec3{0, 0, z});
    gameObject().setActive(true);
    hideMesh(gameObject());
}

void PressRace::start() {
    if (LevelManager* lm = LevelManager::instance.get()) {
        // Panels already set on the component are kept; only empty references are filled from the
        // level manager.
        if (!PressRacePanelRight) PressRacePanelRight = lm->PressRacePanelRight;
        if (!PressRacePanelLeft) PressRacePanelLeft = lm->PressRacePanelLeft;
    }
    showPanels(false);
    hideMesh(gameObject());
}

void PressRace::showPanels(bool on) {
    show(PressRacePanelRight, on);
    show(PressRacePanelLeft, on);
}

void PressRace::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Player")) pressRace = true;
}

void PressRace::onTriggerExit(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    pressRace = false;
    showPanels(false);
}

void PressRace::fixedUpdate() {
    if (!pressRace) return;
    // Any throttle counts: the on-screen button, a key or a game controller's trigger.
    bool throttle = runtime().service<PlayerControls>().stepControls().throttle;
    // Inside the stretch the time scale is written again on each physics step, so it follows the
    // throttle as it is pressed and released.
    runtime().setTimeScale(throttle ? kRideTimeScale : 1.0);
    showPanels(!throttle);
}

}  // namespace rr::game
