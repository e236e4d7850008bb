#pragma once
// The player's motorbike: turns the held controls into forces and torques on the main body and the two
// wheels every physics step, probes the ground under each wheel, counts flips and runs the air and
// wheelie meters that the gameplay HUD shows.
#include <string>

#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr {
class Rigidbody;
class AudioSource;
class ParticleSystem;
}  // namespace rr

namespace rr::game {

class RaceRun;

class BikeController : public Component {
    RR_COMPONENT(BikeController)
public:
    static inline Published<BikeController> instance;

    // Scene set-up.
    Ref<Rigidbody> MainRigidbody, BackWheel, FrontWheel;
    float maxSpeed = 0;
    float speed = 10;
    float rotatingTorque = 0;
    float frontRotatingTorque = 0;
    float gravity = 0;
    float sphereRadius = 0;
    uint32_t mask = 0;  // layers that count as ground
    float leanSpeed = 0;
    bool useHip = false;
    Ref<GameObject> MainbodyTarget;
    Vec3 noLeanMainBodyTargetPosition, leanBackwardMainBodyTargetPosition, leanForwardMainBodyTargetPosition;
    Vec3 JumpOffSet;
    float YbodyOffset = 0;
    Ref<GameObject> spineJoint, Neck, COM;
    Ref<AudioSource> engineSound;
    Ref<ParticleSystem> EngineFlames, EngineFlames2;
    Ref<GameObject> FlipParticles;
    Ref<GameObject> RaceButton, BrakeButton, TiltRight, TiltLeft;
    Vec3 BigButtonVector{1.2f, 1.2f, 1.2f};
    Vec3 SmallButtonVector{1, 1, 1};
    float jumpPower = 100;
    bool isPlayer = false;

    // Run state.
    float currentSpeed = 0;
    bool isFrontGround = false, isBackGround = false;
    float xRotationValueNotUtil = 0, eulerAngleX = 0, x = 0;
    bool flip = false;
    int frontflipCount = 0, backflipCount = 0;
    float airTime = 0;
    float TotalairTime = 0;
    int AirCounter = 0, wheelieCounter = 0;
    // The stunt meters: each fills (0..1) while its stunt lasts and counts a fill each time it is full;
    // shown from the second fill on, until the stunt ends.
    float airFill = 0, wheelieFill = 0;
    bool airShown = false, wheelieShown = false;

    // The on-screen buttons: each writes the player's controls, which the keys and the game controller
    // write too, and the bike reads them all as one.
    void Race(bool pressed);
    void Brake(bool pressed);
    void TiltBack(bool pressed);
    void TiltFront(bool pressed);
    void Jump();
    /// Whether each on-screen button is held.
    bool isRace() const;
    bool isBrake() const;
    bool tiltingBack() const;
    bool tiltingFront() const;
    void RestFixTransform();
    void DidFlip(int kind);
    void PlayFlipSound(int kind);

protected:
    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void drive(bool throttle, bool brake, float dt);
    void lean(bool back, bool front, float dt, float realDt);
    // `live`: the run can still be cleared, so the meters count.
    void wheelieMeter(float dt, bool live, RaceRun* run);
    void airMeter(float dt, bool live);
    /// The jump itself: a hop on the rider's hips, and the lift that follows it.
    void jump();
    int64_t jumpFrame_ = -1;  // the frame whose jump press was taken
};

}  // namespace rr::game
