/*
 * Runs one motorbike through a fixed order of work on each physics step: measure the pitch, settle
 * flips, add gravity, drive, lean, jump, update the stunt meters, then probe the ground. The probe
 * comes last, so the forces and meters of a step act on the ground contacts and speed found by the
 * step before. The on-screen buttons never touch the physics themselves; they write to
 * PlayerControls, and the step reads the combined state back from there. A jump takes the longest
 * path: press, physics step, hip animation, then a callback that lifts the bodies.
 */
#include "game/riding/bike_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/core/tween.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/core/bike_controls.h"
#include "game/core/game_platform.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/core/race_run.h"
#include "game/core/show.h"
#include "game/core/sound_manager.h"
#include "game/core/stunt_awards.h"
#include "game/riding/bike_pitch.h"

namespace rr::game {

// Names the members for look-up by string, so a name here must change together with whatever uses
// it. The four button states go through get rather than field because the bike stores none of
// them; each is asked of PlayerControls when read.
RR_DESCRIBE(BikeController, Component) {
    d.ref("MainRigidbody", &BikeController::MainRigidbody)
        .ref("BackWheel", &BikeController::BackWheel)
        .ref("FrontWheel", &BikeController::FrontWheel)
        .field("maxSpeed", &BikeController::maxSpeed)
        .field("speed", &BikeController::speed)
        .field("rotatingTorque", &BikeController::rotatingTorque)
        .field("frontRotatingTorque", &BikeController::frontRotatingTorque)
        .field("gravity", &BikeController::gravity)
        .field("sphereRadius", &BikeController::sphereRadius)
        .field("mask", &BikeController::mask)
        .field("leanSpeed", &BikeController::leanSpeed)
        .field("useHip", &BikeController::useHip)
        .ref("MainbodyTarget", &BikeController::MainbodyTarget)
        .field("noLeanMainBodyTargetPosition", &BikeController::noLeanMainBodyTargetPosition)
        .field("leanBackwardMainBodyTargetPosition", &BikeController::leanBackwardMainBodyTargetPosition)
        .field("leanForwardMainBodyTargetPosition", &BikeController::leanForwardMainBodyTargetPosition)
        .field("JumpOffSet", &BikeController::JumpOffSet)
        .field("YbodyOffset", &BikeController::YbodyOffset)
        .ref("spineJoint", &BikeController::spineJoint)
        .ref("Neck", &BikeController::Neck)
        .ref("COM", &BikeController::COM)
        .ref("engineSound", &BikeController::engineSound)
        .ref("EngineFlames", &BikeController::EngineFlames)
        .ref("EngineFlames2", &BikeController::EngineFlames2)
        .ref("FlipParticles", &BikeController::FlipParticles)
        .ref("RaceButton", &BikeController::RaceButton)
        .ref("BrakeButton", &BikeController::BrakeButton)
        .ref("TiltRight", &BikeController::TiltRight)
        .ref("TiltLeft", &BikeController::TiltLeft)
        .field("BigButtonVector", &BikeController::BigButtonVector)
        .field("SmallButtonVector", &BikeController::SmallButtonVector)
        .field("jumpPower", &BikeController::jumpPower)
        .field("isPlayer", &BikeController::isPlayer)
        .field("currentSpeed", &BikeController::currentSpeed)
        .field("isFrontGround", &BikeController::isFrontGround)
        .field("isBackGround", &BikeController::isBackGround)
        .get("isRace", [](const BikeController& b) { return b.isRace(); })
        .get("isBrake", [](const BikeController& b) { return b.isBrake(); })
        .get("tiltingBack", [](const BikeController& b) { return b.tiltingBack(); })
        .get("tiltingFront", [](const BikeController& b) { return b.tiltingFront(); })
        .field("xRotationValueNotUtil", &BikeController::xRotationValueNotUtil)
        .field("eulerAngleX", &BikeController::eulerAngleX)
        .field("x", &BikeController::x)
        .field("flip", &BikeController::flip)
        .field("frontflipCount", &BikeController::frontflipCount)
        .field("backflipCount", &BikeController::backflipCount)
        .field("airTime", &BikeController::airTime)
        .field("TotalairTime", &BikeController::TotalairTime)
        .field("AirCounter", &BikeController::AirCounter)
        .field("wheelieCounter", &BikeController::wheelieCounter)
        .field("airFill", &BikeController::airFill)
        .field("wheelieFill", &BikeController::wheelieFill)
        .field("airShown", &BikeController::airShown)
        .field("wheelieShown", &BikeController::wheelieShown)
        .op("Race", &BikeController::Race)
        .op("Brake", &BikeController::Brake)
        .op("TiltBack", &BikeController::TiltBack)
        .op("TiltFront", &BikeController::TiltFront)
        .op("Jump", &BikeController::Jump)
        .op("RestFixTransform", &BikeController::RestFixTransform)
        .op("DidFlip", &BikeController::DidFlip)
        .op("PlayFlipSound", &BikeController::PlayFlipSound);
}

void BikeController::awake() { instance.set(this); }
void BikeController::onDestroy() { instance.clearIf(this); }

// The bike is switched off when the rider comes off it or the level ends. A rotation under way then was
// never ridden out: the respawn stands the bike upright, which must not finish it as a flip.
void BikeController::onDisable() { flip = false; }

void BikeController::start() {
    TotalairTime = 0;
    if (MainRigidbody) {
        // The position is read in the frame of COM's own parent, so COM has to sit directly under
        // the main body for the point to land where it was placed.
        if (COM) MainRigidbody->setCenterOfMass(COM->transform().localPosition());
        MainRigidbody->setInertiaTensorRotation(Quat{});
    }
    // With the centre of mass at its origin and no tilt of the inertia axes, a wheel turns about
    // its own middle and does not wobble.
    for (auto* wheel : {BackWheel.get(), FrontWheel.get()}) {
        if (!wheel) continue;
        wheel->setCenterOfMass(Vec3{});
        wheel->setInertiaTensorRotation(Quat{});
    }
    if (FlipParticles) FlipParticles->setActive(false);
}

namespace {

void pressScale(const Ref<GameObject>& button, Vec3 scale) {
    if (button) doScale(button->transform(), scale, 0.1f);
}

// Eases every Euler angle the short way round, so a neck at 359 degrees turns to 0 and not back
// through the whole circle.
Vec3 easeAngles(Vec3 from, Vec3 to, float t) {
    return {lerpAngle(from.x, to.x, t), lerpAngle(from.y, to.y, t), lerpAngle(from.z, to.z, t)};
}

}  // namespace

void BikeController::fixedUpdate() {
    // All three bodies are needed: with one unset the whole step is skipped, the reading of the
    // controls included.
    if (!MainRigidbody || !BackWheel || !FrontWheel) return;
    Runtime& rt = runtime();
    const float dt = float(rt.time().deltaTime);
    const float realDt = float(rt.time().unscaledDeltaTime);
    PlayerControls& controls = rt.service<PlayerControls>();
    const ControlState in = controls.stepControls();
    RaceRun* run = RaceRun::current.get();

    // Pitch over the full circle.
    Transform& body = MainRigidbody->transform();
    // An Euler x angle alone cannot tell a pitch of 30 degrees from one of 150, so the dot product
    // of the body's up with the world's goes along with it: positive while upright, negative when
    // upside down.
    xRotationValueNotUtil = body.eulerAngles().x;
    eulerAngleX = signedPitch(xRotationValueNotUtil, dot(body.up(), Vec3::up()));
    x = fullCirclePitch(eulerAngleX);

    // Flips.
    switch (advanceFlip(x, flip)) {
    // The count goes up before the sound is played, because PlayFlipSound picks its clip from the
    // new count. The codes passed on are 1 for a front flip and 2 for a back flip.
    case FlipKind::Front:
        ++frontflipCount;
        replay(FlipParticles);
        PlayFlipSound(1);
        DidFlip(1);
        break;
    case FlipKind::Back:
        ++backflipCount;
        replay(FlipParticles);
        PlayFlipSound(2);
        DidFlip(2);
        break;
    case FlipKind::None: break;
    }

    // Extra gravity on the wheels keeps the bike planted and its jumps short.
    const Vec3 down{0, -2 * gravity, 0};
    // Acceleration mode leaves mass out, so both wheels get the same pull whatever they weigh: a
    // gravity of 5 adds 10 downwards to each.
    BackWheel->addForce(down, ForceMode::Acceleration);
    FrontWheel->addForce(down, ForceMode::Acceleration);

    if (run && rt.input().pressed(Key::C) && GamePlatform::current().devKeys()) run->LevelClear();

    drive(in.throttle, in.brake, dt);
    lean(in.leanBack, in.leanForward, dt, realDt);

    // A press lasts its whole frame, which may hold two physics steps: jump once for it.
    if (in.jumpPressed && jumpFrame_ != rt.time().frameCount) {
        // The press is marked as taken before jump() looks at the ground, so a press made in
        // mid-air counts as taken too.
        jumpFrame_ = rt.time().frameCount;
        controls.jumpTaken();
        jump();
    }

    if (isPlayer) {
        // live can be true only when run is set, which is what lets wheelieMeter use run without
        // testing it again.
        const bool live = run && run->clearable();
        wheelieMeter(dt, live, run);
        airMeter(dt, live);
    }

    PhysicsWorld& world = PhysicsWorld::of(rt);
    // The spheres are centred on the wheel bodies, so sphereRadius must reach from there to the
    // ground under a resting wheel, or the bike would never count as grounded.
    isFrontGround = world.checkSphere(FrontWheel->position(), sphereRadius, mask);
    isBackGround = world.checkSphere(BackWheel->position(), sphereRadius, mask);
    // Speed is measured along the world's z axis, the way the course runs, so it is negative when
    // the bike rolls backwards.
    currentSpeed = BackWheel->velocity().z;
    // Only the height follows the spine; x and z stay as set up. lean() uses the new height on the
    // next step.
    if (spineJoint) noLeanMainBodyTargetPosition.y = spineJoint->transform().localPosition().y + YbodyOffset;
}

// Throttle wins when both controls are held. A brake held in the air falls through to the last
// branch and acts as coasting.
void BikeController::drive(bool throttle, bool brake, float dt) {
    auto push = [&](float factor) {
        // With speed 10, factor 10 and a step of 0.02 s this gives 2. The wheel is pushed along
        // the world's z and the body along its own, so on a slope the body's share follows the
        // slope.
        const float a = speed * factor * dt;
        BackWheel->addForce(Vec3{0, 0, a}, ForceMode::Acceleration);
        MainRigidbody->addRelativeForce(Vec3{0, 0, a}, ForceMode::Acceleration);
    };
    if (throttle) {
        // maxSpeed only cuts the push; it does not hold the bike back, so a descent can carry it
        // faster. Flames and engine sound respond even with the back wheel in the air.
        if (isBackGround && currentSpeed < maxSpeed) push(10);
        if (EngineFlames) EngineFlames->emissionRate = 10;
        if (EngineFlames2) EngineFlames2->emissionRate = 10;
        if (engineSound) {
            // Each step closes a fraction dt of the gap to the goal: at 0.02 s a pitch of 1 moves
            // to 1.02 on its way to 2. Volume closes at half that rate.
            engineSound->setPitch(engineSound->pitch() + (2 - engineSound->pitch()) * clamp01(dt));
            engineSound->setVolume(engineSound->volume() + (0.8f - engineSound->volume()) * clamp01(dt * 0.5f));
        }
    } else if (brake && isBackGround) {
        // Below 0.5, rolling backwards included, the brake becomes reverse at a fifth of the
        // throttle's push. Above it, the brake is a drag that grows with the body's velocity.
        if (currentSpeed < 0.5f) push(-2);
        else MainRigidbody->addForce(MainRigidbody->velocity() * -100.f, ForceMode::Force);
    } else {
        if (EngineFlames) EngineFlames->emissionRate = 0;
        if (EngineFlames2) EngineFlames2->emissionRate = 0;
        if (engineSound) {
            // The engine settles at a rate set by speed; at the default of 10 the fraction is just
            // dt.
            engineSound->setPitch(engineSound->pitch() + (1 - engineSound->pitch()) * clamp01(speed * dt / 10));
            engineSound->setVolume(engineSound->volume() + (0.2f - engineSound->volume()) * clamp01(dt * 0.5f));
        }
        if (Neck) {
            Transform& n = Neck->transform();
            Vec3 e = n.localEulerAngles();
            n.setLocalEulerAngles(easeAngles(e, Vec3{e.x, 0, e.x}, clamp01(dt * 20)));
        }
    }
}

void BikeController::lean(bool back, bool front, float dt, float realDt) {
    // Lean torques take the real step time, so a faster game clock turns the bike no faster per second
    // of play than the rider's thumb.
    if (back) {
        // Negative x torque tips the bike back, positive tips it forward. On the ground the torque
        // is an impulse, which the body's inertia resists; in the air it is an acceleration, which
        // ignores inertia. Leaning back asks the back wheel which applies, leaning forward the
        // front wheel.
        if (isBackGround) MainRigidbody->addTorque(Vec3{-200 * rotatingTorque * realDt, 0, 0}, ForceMode::Impulse);
        else MainRigidbody->addTorque(Vec3{-200 * frontRotatingTorque * realDt, 0, 0}, ForceMode::Acceleration);
    }
    if (useHip && MainbodyTarget) {
        Transform& t = MainbodyTarget->transform();
        Vec3 goal = back ? leanBackwardMainBodyTargetPosition : noLeanMainBodyTargetPosition;
        t.setLocalPosition(lerp(t.localPosition(), goal + JumpOffSet, clamp01(leanSpeed * dt)));
    }
    if (front) {
        if (isFrontGround) MainRigidbody->addTorque(Vec3{200 * rotatingTorque * realDt, 0, 0}, ForceMode::Impulse);
        else MainRigidbody->addTorque(Vec3{200 * frontRotatingTorque * realDt, 0, 0}, ForceMode::Acceleration);
    }
    // Both hip easings run on every step, so a held lean settles short of its goal. With leanSpeed
    // 10 and a step of 0.02 s, leaning back moves 20% towards the back goal, then 5% towards
    // neutral, and comes to rest about four fifths of the way.
    if (useHip && MainbodyTarget) {
        Transform& t = MainbodyTarget->transform();
        Vec3 goal = front ? leanForwardMainBodyTargetPosition : noLeanMainBodyTargetPosition;
        float k = front ? 0.5f : 0.25f;
        t.setLocalPosition(lerp(t.localPosition(), goal + JumpOffSet, clamp01(leanSpeed * k * dt)));
    }
}

namespace {

// At a step of 0.02 s this closes 4% of the gap, so the fill nears its goal without reaching it.
void easeFill(float& fill, float goal, float dt) { fill += (goal - fill) * clamp01(2 * dt); }

// A full meter counts one more fill and starts again.
void countFill(float& fill, int& counter) {
    // Since easing never quite arrives at 1, anything above 0.9 counts as full. From empty that
    // takes 57 steps of 0.02 s, a little over a second.
    if (fill <= 0.9f) return;
    ++counter;
    fill = 0;
}

}  // namespace

// A wheelie is the back wheel down with the front one up. The first fill earns nothing; from then
// on each step adds a fixed 0.05 to the run, whatever dt is. If the run stops being clearable in
// mid-wheelie, the meter holds where it is.
void BikeController::wheelieMeter(float dt, bool live, RaceRun* run) {
    if (isBackGround && !isFrontGround) {
        if (live) {
            if (wheelieCounter >= 1) {
                run->addWheelieTime(0.05f);
                wheelieShown = true;
            }
            easeFill(wheelieFill, 1, dt);
        }
    } else {
        wheelieShown = false;
        wheelieCounter = 0;
        // The fill drains gradually, so a wheelie begun soon after another starts from what is
        // left, though its count starts again at zero.
        easeFill(wheelieFill, 0, dt);
    }
    countFill(wheelieFill, wheelieCounter);
}

// One wheel touching down is enough to end the stunt. airTime starts over on each landing, while
// TotalairTime keeps adding up until start() clears it.
void BikeController::airMeter(float dt, bool live) {
    if (isBackGround || isFrontGround) {
        airTime = 0;
        airShown = false;
        AirCounter = 0;
        easeFill(airFill, 0, dt);
    } else if (live) {
        if (AirCounter >= 1) {
            // These are fixed amounts for each step and not seconds: ten counted steps add 1.
            airTime += 0.1f;
            TotalairTime += 0.1f;
            airShown = true;
        }
        easeFill(airFill, 1, dt);
    }
    countFill(airFill, AirCounter);
}

void BikeController::Race(bool pressed) {
    runtime().service<PlayerControls>().holdThrottle(pressed);
    pressScale(RaceButton, pressed ? BigButtonVector : SmallButtonVector);
}

void BikeController::Brake(bool pressed) {
    runtime().service<PlayerControls>().holdBrake(pressed);
    pressScale(BrakeButton, pressed ? BigButtonVector : SmallButtonVector);
}

// Leaning back belongs to the left button and leaning forward to the right one.
void BikeController::TiltBack(bool pressed) {
    runtime().service<PlayerControls>().holdLeanBack(pressed);
    pressScale(TiltLeft, pressed ? BigButtonVector : SmallButtonVector);
}

void BikeController::TiltFront(bool pressed) {
    runtime().service<PlayerControls>().holdLeanForward(pressed);
    pressScale(TiltRight, pressed ? BigButtonVector : SmallButtonVector);
}

// Only records the press. The jump itself waits for the next physics step, which may turn it down.
void BikeController::Jump() { runtime().service<PlayerControls>().pressJump(); }

bool BikeController::isRace() const { return runtime().service<PlayerControls>().onScreen().throttle; }
bool BikeController::isBrake() const { return runtime().service<PlayerControls>().onScreen().brake; }
bool BikeController::tiltingBack() const { return runtime().service<PlayerControls>().onScreen().leanBack; }
bool BikeController::tiltingFront() const { return runtime().service<PlayerControls>().onScreen().leanForward; }

// One wheel on the ground is enough. The lift is a step of the hip sequence, so it needs useHip
// and a MainbodyTarget, and it comes 0.125 s after the jump starts, between the two hip moves.
void BikeController::jump() {
    if (!isBackGround && !isFrontGround) return;
    if (useHip && MainbodyTarget) {
        Transform& t = MainbodyTarget->transform();
        Sequence s = runtime().tweens().sequence(this);
        s.append(doLocalMoveY(t, 1.1f, 0.125f).setEase(Ease::OutBack));
        // The callback runs later, so it holds a Ref and tests it in case the bike has gone by
        // then.
        s.appendCallback([self = Ref<BikeController>(this)] {
            if (self) self->RestFixTransform();
        });
        s.append(doLocalMoveY(t, 1.3f, 0.125f).setEase(Ease::OutBack));
    }
    if (SoundManager::instance) SoundManager::instance->PlayJumpSound();
}

// Gives the jump its lift: the same upward impulse, 200 at the default jumpPower, to each of the
// three bodies, so a lighter body gains more speed. It does not test for the ground; jump() has
// done that.
void BikeController::RestFixTransform() {
    const Vec3 up{0, 2 * jumpPower, 0};
    for (Rigidbody* b : {MainRigidbody.get(), BackWheel.get(), FrontWheel.get()})
        if (b) b->addForce(up, ForceMode::Impulse);
}

// Adds the flip to the count kept in the saved preferences, apart from this bike's own counters,
// and does so before the awards are checked. Any kind other than 1 is taken as a back flip.
void BikeController::DidFlip(int kind) {
    std::string_view key = kind == 1 ? keys::kFrontFlipCount : keys::kBackFlipCount;
    PlayerPrefs::SetInt(key, PlayerPrefs::GetInt(key, 0) + 1);
    if (StuntAwards* awards = StuntAwards::current.get()) {
        if (kind == 1)
            awards->CheckForFrontFlips();
        else
            awards->CheckForBackFlips();
    }
}

// The two clips alternate separately for each kind of flip: the first plays FlipB, the second
// FlipA, the third FlipB again.
void BikeController::PlayFlipSound(int kind) {
    int count = kind == 1 ? frontflipCount : backflipCount;
    if (SoundManager::instance) SoundManager::instance->PlayAudio(count % 2 == 1 ? SoundEffect::FlipB : SoundEffect::FlipA);
}

}  // namespace rr::game
