/*
 * Each frame sets the dust's place and rate from the back wheel and the bike's speed, and fires
 * one burst of sparks when the ragdoll comes loose.
 */
#include "game/riding/ride_effects.h"

#include <algorithm>

#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/riding/bike_controller.h"
#include "game/riding/rider_ik.h"

namespace rr::game {

RR_DESCRIBE(RideEffects, Component) { d.field("dustPerSpeed", &RideEffects::dustPerSpeed); }

void RideEffects::lateUpdate() {
    if (!bike || !bike->MainRigidbody || !bike->BackWheel) return;
    if (dust) {
        // Where the back tyre meets the ground, thrown up and back.
        Vec3 wheel = bike->BackWheel->transform().position();
        dust->transform().setPosition(wheel - Vec3{0, wheelRadius * 0.9f, 0});
        float speed = bike->MainRigidbody->velocity().length();
        // At speed 10 the default 1.5 gives 15 particles a second; the cap of 30 is reached at 20.
        dust->emissionRate = bike->isBackGround && speed > 1 ? std::min(speed * dustPerSpeed, 30.f) : 0;
    }
    bool crashed = rider && rider->ragdollLoose();
    // crashed_ holds last frame's state, so the burst comes once per crash.
    if (sparks && crashed && !crashed_) {
        sparks->transform().setPosition(bike->MainRigidbody->transform().position());
        sparks->Emit(80);
    }
    crashed_ = crashed;
}

}  // namespace rr::game
