#pragma once
// What the ride throws up for the eye alone: dust behind the back wheel while it rolls on the ground,
// faster the faster the bike goes, and a shower of sparks when the rider comes off. It reads the bike
// and never touches it.
#include "engine/core/object.h"

namespace rr {
class ParticleSystem;
class Rigidbody;
}  // namespace rr

namespace rr::game {

class BikeController;
class RiderIK;

class RideEffects : public Component {
    RR_COMPONENT(RideEffects)
public:
    Ref<BikeController> bike;
    Ref<RiderIK> rider;
    Ref<ParticleSystem> dust, sparks;
    float wheelRadius = 0.38f;
    /// Dust particles a second for each metre a second of speed.
    float dustPerSpeed = 1.5f;

protected:
    void lateUpdate() override;

private:
    bool crashed_ = false;
};

}  // namespace rr::game
