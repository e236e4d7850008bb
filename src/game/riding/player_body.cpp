#include "game/riding/player_body.h"

#include "engine/physics/collider.h"
#include "game/core/game_settings.h"
#include "game/core/race_run.h"
#include "game/core/sound_manager.h"

namespace rr::game {

RR_DESCRIBE(PlayerBody, Component) {}

void PlayerBody::awake() { instance.set(this); }
void PlayerBody::onDestroy() { instance.clearIf(this); }

void PlayerBody::onTriggerEnter(Collider& other) {
    // The bike's own parts touch the rider all the time; failure volumes fail the run through the front
    // wheel instead.
    // Course zones (checkpoints, the finish, coins, hint zones) are triggers the rider passes through,
    // not something it lands on.
    const GameObject& go = other.gameObject();
    if (other.isTrigger() || go.compareTag("Player") || go.compareTag("FailureTrigger")) return;
    RaceRun* run = RaceRun::current.get();
    if (!run || !run->crashCounts()) return;
    run->LevelFailed();
    if (SoundManager::instance) SoundManager::instance->PlayAudio(SoundEffect::Crash);
    impact(runtime(), 1, 0.5f);
}

}  // namespace rr::game
