/*
 * Plays a thud when the bike lands on something tagged "Wood", with a volume stepped by the bike's
 * air time, which the landing then clears.
 */
#include "game/riding/fall_impact.h"

#include "engine/physics/physics_types.h"
#include "game/core/game_settings.h"
#include "game/core/race_run.h"
#include "game/core/sound_manager.h"
#include "game/riding/bike_controller.h"

namespace rr::game {

RR_DESCRIBE(FallImpact, Component) { d.field("doImpactSound", &FallImpact::doImpactSound); }

void FallImpact::awake() { instance.set(this); }
void FallImpact::onDestroy() { instance.clearIf(this); }

// The bands leave out both their edges, so exactly 3 gives nothing, just as shorter times do.
std::optional<float> impactVolume(float t) {
    if (t > 3 && t < 5) return 0.1f;
    if (t > 5 && t < 10) return 0.25f;
    if (t > 10 && t < 15) return 0.5f;
    if (t > 15) return 0.665f;
    return std::nullopt;
}

void FallImpact::onCollisionEnter(const Collision& c) {
    if (!doImpactSound || !c.gameObject || !c.gameObject->compareTag("Wood")) return;
    RaceRun* run = RaceRun::current.get();
    BikeController* bike = BikeController::instance.get();
    if (!run || !run->crashCounts() || !bike) return;
    // An air time of 4 gives 0.1 and a click alone; 7 gives 0.25, which also reaches the impact
    // call.
    if (auto volume = impactVolume(bike->airTime)) {
        if (SoundManager::instance) SoundManager::instance->PlayAudio(SoundEffect::Click, *volume);
        // The longer the fall, the harder it is felt; a short hop is not.
        if (*volume >= 0.25f) impact(runtime(), *volume, 0.25f);
    }
    // Cleared even when the hop was too short to sound, but kept when an early return above was
    // taken.
    bike->airTime = 0;
}

}  // namespace rr::game
