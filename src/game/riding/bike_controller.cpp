#include "game/riding/bike_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"
#include "game/core/bike_controls.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/menus/sound_manager.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_pitch.h"

namespace rr::game {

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
        .field("isRace", &BikeController::isRace)
        .field("isBrake", &BikeController::isBrake)
        .field("tiltingBack", &BikeController::tiltingBack)
        .field("tiltingFront", &BikeController::tiltingFront)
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

void BikeController::start() {
    TotalairTime = 0;
    if (MainRigidbody) {
        if (COM) MainRigidbody->setCenterOfMass(COM->transform().localPosition());
        MainRigidbody->setInertiaTensorRotation(Quat{});
    }
    for (auto* wheel : {BackWheel.get(), FrontWheel.get()}) {
        if (!wheel) continue;
        wheel->setCenterOfMass(Vec3{});
        wheel->setInertiaTensorRotation(Quat{});
    }
    if (FlipParticles) FlipParticles->setActive(false);
}

namespace {

void restart(const Ref<GameObject>& go) {
    if (!go) return;
    go->setActive(false);
    go->setActive(true);
}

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
    if (!MainRigidbody || !BackWheel || !FrontWheel) return;
    Runtime& rt = runtime();
    const float dt = float(rt.time().deltaTime);
    const float realDt = float(rt.time().unscaledDeltaTime);
    const ControlState in = rt.service<PlayerControls>().controls();
    LevelManager* lm = LevelManager::instance.get();

    // Pitch over the full circle.
    Transform& body = MainRigidbody->transform();
    xRotationValueNotUtil = body.eulerAngles().x;
    eulerAngleX = signedPitch(xRotationValueNotUtil, dot(body.up(), Vec3::up()));
    x = fullCirclePitch(eulerAngleX);

    // Flips.
    switch (advanceFlip(x, flip)) {
    case FlipKind::Front:
        ++frontflipCount;
        if (lm) restart(lm->frontFlip);
        restart(FlipParticles);
        PlayFlipSound(1);
        DidFlip(1);
        break;
    case FlipKind::Back:
        ++backflipCount;
        if (lm) restart(lm->backFlip);
        restart(FlipParticles);
        PlayFlipSound(2);
        DidFlip(2);
        break;
    case FlipKind::None: break;
    }

    // Extra gravity on the wheels keeps the bike planted and its jumps short.
    const Vec3 down{0, -2 * gravity, 0};
    BackWheel->addForce(down, ForceMode::Acceleration);
    FrontWheel->addForce(down, ForceMode::Acceleration);

    if (rt.input().pressed(Key::C) && lm) lm->LevelClear();

    drive(in.throttle || isRace, in.brake || isBrake, dt);
    lean(in.leanBack || tiltingBack, in.leanForward || tiltingFront, dt, realDt);

    // A press lasts its whole frame, which may hold two physics steps: jump once for it.
    if (in.jumpPressed && jumpFrame_ != rt.time().frameCount) {
        jumpFrame_ = rt.time().frameCount;
        Jump();
    }

    if (isPlayer) {
        wheelieMeter(dt);
        airMeter(dt);
    }

    PhysicsWorld& world = PhysicsWorld::of(rt);
    isFrontGround = world.checkSphere(FrontWheel->position(), sphereRadius, mask);
    isBackGround = world.checkSphere(BackWheel->position(), sphereRadius, mask);
    currentSpeed = BackWheel->velocity().z;
    if (spineJoint) noLeanMainBodyTargetPosition.y = spineJoint->transform().localPosition().y + YbodyOffset;
}

void BikeController::drive(bool throttle, bool brake, float dt) {
    auto push = [&](float factor) {
        const float a = speed * factor * dt;
        BackWheel->addForce(Vec3{0, 0, a}, ForceMode::Acceleration);
        MainRigidbody->addRelativeForce(Vec3{0, 0, a}, ForceMode::Acceleration);
    };
    if (throttle) {
        if (isBackGround && currentSpeed < maxSpeed) push(10);
        if (EngineFlames) EngineFlames->emissionRate = 10;
        if (EngineFlames2) EngineFlames2->emissionRate = 10;
        if (engineSound) {
            engineSound->setPitch(engineSound->pitch() + (2 - engineSound->pitch()) * clamp01(dt));
            engineSound->setVolume(engineSound->volume() + (0.8f - engineSound->volume()) * clamp01(dt * 0.5f));
        }
    } else if (brake && isBackGround) {
        if (currentSpeed < 0.5f) push(-2);
        else MainRigidbody->addForce(MainRigidbody->velocity() * -100.f, ForceMode::Force);
    } else {
        if (EngineFlames) EngineFlames->emissionRate = 0;
        if (EngineFlames2) EngineFlames2->emissionRate = 0;
        if (engineSound) {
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
    if (useHip && MainbodyTarget) {
        Transform& t = MainbodyTarget->transform();
        Vec3 goal = front ? leanForwardMainBodyTargetPosition : noLeanMainBodyTargetPosition;
        float k = front ? 0.5f : 0.25f;
        t.setLocalPosition(lerp(t.localPosition(), goal + JumpOffSet, clamp01(leanSpeed * k * dt)));
    }
}

void BikeController::scaleIndicator(const Ref<GameObject>& indicator, ScaleTween& st, float goal, float duration) {
    if (!indicator) return;
    if (st.goal == goal && (st.tween.active() || indicator->transform().localScale() == Vec3{goal, goal, goal}))
        return;
    st.goal = goal;
    st.tween = doScale(indicator->transform(), goal, duration);
}

namespace {

void showFill(ui::Image* fill, bool on) {
    if (fill) fill->gameObject().setActive(on);
}

void easeFill(ui::Image* fill, float goal, float dt) {
    if (fill) fill->setFillAmount(fill->fillAmount() + (goal - fill->fillAmount()) * clamp01(2 * dt));
}

void setCount(ui::Text* text, int n) {
    if (!text) return;
    // Written only on change: the meters ask every step and the text would be rebuilt each time.
    char buf[16];
    int len = std::snprintf(buf, sizeof buf, "x%d", n);
    if (text->text != std::string_view(buf, size_t(len))) text->text.assign(buf, size_t(len));
}

// A full meter counts one more fill and starts again.
void countFill(ui::Image* fill, ui::Text* text, int& counter) {
    if (!fill || fill->fillAmount() <= 0.9f) return;
    ++counter;
    setCount(text, counter);
    fill->setFillAmount(0);
    if (text) doShakePosition(text->transform(), 0.25f, 10, 100, 90, false, true);
}

}  // namespace

void BikeController::wheelieMeter(float dt) {
    LevelManager* lm = LevelManager::instance.get();
    ui::Image* fill = lm ? lm->WheelieTime2.get() : nullptr;
    ui::Text* text = lm ? lm->WheelieTimeCounter.get() : nullptr;
    if (isBackGround && !isFrontGround) {
        if (lm && lm->canClear) {
            if (wheelieCounter >= 1) {
                lm->wheelieTime += 0.05f;
                scaleIndicator(lm->WheelieTime, wheelieScale_, 1, 0.25f);
                showFill(fill, true);
            }
            easeFill(fill, 1, dt);
        }
    } else {
        if (lm) scaleIndicator(lm->WheelieTime, wheelieScale_, 0, 0.5f);
        showFill(fill, false);
        wheelieCounter = 0;
        setCount(text, 0);
        easeFill(fill, 0, dt);
    }
    countFill(fill, text, wheelieCounter);
}

void BikeController::airMeter(float dt) {
    LevelManager* lm = LevelManager::instance.get();
    ui::Image* fill = lm ? lm->AirTime2.get() : nullptr;
    ui::Text* text = lm ? lm->AirTimeCounter.get() : nullptr;
    if (isBackGround || isFrontGround) {
        airTime = 0;
        if (lm) scaleIndicator(lm->AirTime, airScale_, 0, 0.5f);
        showFill(fill, false);
        AirCounter = 0;
        setCount(text, 0);
        easeFill(fill, 0, dt);
    } else if (lm && lm->canClear) {
        if (AirCounter >= 1) {
            airTime += 0.1f;
            TotalairTime += 0.1f;
            scaleIndicator(lm->AirTime, airScale_, 1, 0.25f);
            showFill(fill, true);
        }
        easeFill(fill, 1, dt);
    }
    countFill(fill, text, AirCounter);
}

void BikeController::Race(bool pressed) {
    isRace = pressed;
    pressScale(RaceButton, pressed ? BigButtonVector : SmallButtonVector);
}

void BikeController::Brake(bool pressed) {
    isBrake = pressed;
    pressScale(BrakeButton, pressed ? BigButtonVector : SmallButtonVector);
}

void BikeController::TiltBack(bool pressed) {
    tiltingBack = pressed;
    pressScale(TiltLeft, pressed ? BigButtonVector : SmallButtonVector);
}

void BikeController::TiltFront(bool pressed) {
    tiltingFront = pressed;
    pressScale(TiltRight, pressed ? BigButtonVector : SmallButtonVector);
}

void BikeController::Jump() {
    if (!isBackGround && !isFrontGround) return;
    if (useHip && MainbodyTarget) {
        Transform& t = MainbodyTarget->transform();
        Sequence s = runtime().tweens().sequence(this);
        s.append(doLocalMoveY(t, 1.1f, 0.125f).setEase(Ease::OutBack));
        s.appendCallback([self = Ref<BikeController>(this)] {
            if (self) self->RestFixTransform();
        });
        s.append(doLocalMoveY(t, 1.3f, 0.125f).setEase(Ease::OutBack));
    }
    if (SoundManager::instance) SoundManager::instance->PlayJumpSound();
}

void BikeController::RestFixTransform() {
    const Vec3 up{0, 2 * jumpPower, 0};
    for (Rigidbody* b : {MainRigidbody.get(), BackWheel.get(), FrontWheel.get()})
        if (b) b->addForce(up, ForceMode::Impulse);
}

void BikeController::DidFlip(int kind) {
    std::string_view key = kind == 1 ? keys::kFrontFlipCount : keys::kBackFlipCount;
    PlayerPrefs::SetInt(key, PlayerPrefs::GetInt(key, 0) + 1);
}

void BikeController::PlayFlipSound(int kind) {
    int count = kind == 1 ? frontflipCount : backflipCount;
    if (SoundManager::instance) SoundManager::instance->PlayAudio(count % 2 == 1 ? SoundEffect::FlipB : SoundEffect::FlipA);
}

}  // namespace rr::game
