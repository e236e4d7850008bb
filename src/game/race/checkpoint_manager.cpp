#include "game/race/checkpoint_manager.h"

#include "engine/core/runtime.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_tween.h"
#include "game/core/ad_requests.h"
#include "game/core/funnel.h"
#include "game/core/bike_controls.h"
#include "game/core/modes.h"
#include "game/core/show.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_controller.h"

namespace rr::game {

RR_DESCRIBE(CheckpointManager, Component) {
    d.ref("RespawnPosition", &CheckpointManager::RespawnPosition);
    d.op("Respawn", &CheckpointManager::Respawn)
        .op("SetPosition", &CheckpointManager::SetPosition)
        .op("MyCallback", &CheckpointManager::MyCallback)
        .op("FailureTriggered", &CheckpointManager::FailureTriggered);
}

void CheckpointManager::awake() { instance.set(this); }

void CheckpointManager::onDestroy() { instance.clearIf(this); }

namespace {
Rigidbody* bikeBody() {
    if (LevelManager* lm = LevelManager::instance.get(); lm && lm->MainRigidBody) return lm->MainRigidBody.get();
    if (BikeController* bike = BikeController::instance.get(); bike && bike->MainRigidbody)
        return bike->MainRigidbody.get();
    return nullptr;
}

void fadeOut(LevelManager& lm) {
    if (lm.BlackFade) ui::doFade(*lm.BlackFade, lm.Fade_Empty, 1);
}

/// A run that ended failed asks for the level-end interstitial with the mode's current level.
void requestLevelEndAd(const LevelManager& lm) {
    if (AdRequests* ads = adRequests()) ads->showInterstitialAd(2, lm.storedCurrentLevel());
}
}  // namespace

void CheckpointManager::Respawn() {
    SetPosition();
    BikeController* bike = BikeController::instance.get();
    if (!bike) return;
    runtime().service<PlayerControls>().releaseOnScreen();
    for (auto* button : {&bike->RaceButton, &bike->BrakeButton, &bike->TiltRight, &bike->TiltLeft})
        if (*button) doScale((*button)->transform(), bike->SmallButtonVector, 0.1f);
}

void CheckpointManager::SetPosition() {
    runtime().setTimeScale(kRideTimeScale);
    LevelManager* lm = LevelManager::instance.get();
    if (!RespawnPosition) {
        if (lm) finalFailure();
        return;
    }
    // The course may have thrown the bike sideways; respawns always put it back on the centre line.
    Transform& spot = RespawnPosition->transform();
    Vec3 p = spot.position();
    p.x = 0;
    spot.setPosition(p);
    if (Rigidbody* rb = bikeBody()) {
        // The wheels are bodies of their own on sprung joints: they go with the main body, keeping
        // their place on it, or the joints would drag the bike back to where it crashed.
        const Vec3 oldPos = rb->position();
        const Quat toLocal = rb->rotation().inverse();
        BikeController* bike = BikeController::instance.get();
        for (Rigidbody* wheel : {bike ? bike->BackWheel.get() : nullptr, bike ? bike->FrontWheel.get() : nullptr}) {
            if (!wheel || wheel == rb) continue;
            wheel->setPosition(p + toLocal * (wheel->position() - oldPos));
            wheel->setRotation(Quat{});
            wheel->setVelocity({});
            wheel->setAngularVelocity({});
        }
        rb->setIsKinematic(true);
        rb->setPosition(p);
        rb->setRotation(Quat{});
        rb->setVelocity({});
        rb->setAngularVelocity({});
    }
    doScale(transform(), Vec3{1, 1, 1}, 0.25f).onComplete([this] { MyCallback(); });
    if (lm) {
        // The ball goes back still: moved through its body, or the physics would put it back where it
        // fell, and with the speed it fell at, and it would fail again at once.
        if (lm->MetalBall && lm->BallSpawnPosition) {
            const Vec3 spawn = lm->BallSpawnPosition->transform().position();
            lm->MetalBall->transform().setPosition(spawn);
            if (lm->Steelball) {
                lm->Steelball->setPosition(spawn);
                lm->Steelball->setVelocity({});
                lm->Steelball->setAngularVelocity({});
            }
        }
        if (lm->Steelball) lm->Steelball->setIsKinematic(false);
        lm->canClear = true;
    }
}

void CheckpointManager::finalFailure() {
    LevelManager& lm = *LevelManager::instance.get();
    lm.setPhase(RunPhase::Failed);
    show(lm.GameplayPanel, false);
    show(lm.FailedPanel, true);
    lm.fail = true;
    requestLevelEndAd(lm);
    reportLevelProgress(runtime(), false, lm.Current_Mode, lm.cl);
    show(lm.bikebodyMain, false);
    fadeOut(lm);
}

void CheckpointManager::MyCallback() {
    if (Rigidbody* rb = bikeBody()) rb->setIsKinematic(false);
    LevelManager* lm = LevelManager::instance.get();
    if (!lm) return;
    lm->canFail = true;
    // A crash before the lights went green goes back to waiting for them.
    if (lm->phase() == RunPhase::Respawning) lm->setPhase(lm->canStartTimer ? RunPhase::Riding : RunPhase::Countdown);
    lm->AttachCharacter();
    show(lm->FailedPanel, false);
    show(lm->GameplayPanel, true);
    fadeOut(*lm);
    doScale(transform(), Vec3{1, 1, 1}, 0.25f).onComplete([] {
        if (LevelManager* m = LevelManager::instance.get()) m->ResetHead();
    });
}

void CheckpointManager::FailureTriggered() {
    LevelManager* lm = LevelManager::instance.get();
    if (!lm || lm->canFail) return;
    lm->failureCount += 1;
    if (lm->failureCount <= 4) {
        lm->canFail = false;
        if (RespawnPosition) lm->DetachCharacter();
        else lm->LevelFailed();
        return;
    }
    // The fifth failure ends the run: no respawn, straight to the failed panel.
    lm->canFail = true;
    lm->canClear = false;
    lm->LevelFailed();
    lm->setPhase(RunPhase::Failed);
    show(lm->GameplayPanel, false);
    show(lm->FailedPanel, true);
    requestLevelEndAd(*lm);
    reportLevelProgress(runtime(), false, lm->Current_Mode, lm->cl);
    show(lm->bikebodyMain, false);
}

}  // namespace rr::game
