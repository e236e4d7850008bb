/*
 * Lets the rider take a checkpoint: a collider tagged "Player" sets the respawn point, turns the
 * sign, starts the level manager's animation and, if givesCoins is set, pays coins. The box
 * collider's enabled state records whether the checkpoint is still to be taken.
 */
#include "game/race/check_point.h"

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/content/course.h"
#include "game/core/show.h"
#include "game/race/checkpoint_manager.h"
#include "game/race/level_manager.h"

namespace rr::game {

RR_DESCRIBE(CheckPoint, Component) {
    d.category(kCourseComponent);
    d.ref("CheckPointSign", &CheckPoint::CheckPointSign);
    d.field("givesCoins", &CheckPoint::givesCoins);
    d.op("GetCoins", &CheckPoint::GetCoins);
}

void CheckPoint::awake() { instance.set(this); }

void CheckPoint::onDestroy() { instance.clearIf(this); }

void CheckPoint::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    // Several rider colliders can cross in one step; the first one takes the checkpoint.
    auto* box = gameObject().getComponent<BoxCollider>();
    if (box && !box->enabled()) return;
    // The second child marks the respawn spot; with fewer than two children the earlier
    // RespawnPosition stays in force.
    if (CheckpointManager* cm = CheckpointManager::instance.get(); cm && transform().childCount() > 1)
        cm->RespawnPosition = &transform().child(1).gameObject();
    if (CheckPointSign)
        doLocalRotate(CheckPointSign->transform(), Vec3{90, 0, 0}, 0.5f).setEase(Ease::OutBack);
    if (LevelManager* lm = LevelManager::instance.get()) lm->ShowCheckPointAnimation();
    if (box) box->setEnabled(false);
    if (givesCoins) GetCoins();
}

void CheckPoint::GetCoins() {
    LevelManager* lm = LevelManager::instance.get();
    if (!lm) return;
    // Switched off first, because activating an object left on by an earlier checkpoint would
    // change nothing.
    show(lm->CoinsParticleSystem, false);
    show(lm->CoinsParticleSystem, true);
    lm->GiveGameplayCoinsText(runtime().random().range(10, 20));
}

}  // namespace rr::game
