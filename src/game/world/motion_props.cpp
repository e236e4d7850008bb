/*
 * Animates course props and the fading menu image from the engine's frame and physics-step hooks.
 * The sine-driven movers record a base pose, then each physics step write that base plus a wave
 * computed from game time, so rounding errors do not pile up and any other movement of the same
 * property is overwritten. The spinning and drifting props instead add a small step to their
 * current pose each frame. The flame thrower runs a tween sequence each time it is enabled. The
 * last component here works on the body being ridden in the current run, not on its own object.
 */
#include "game/world/motion_props.h"

#include <cmath>

#include "engine/core/runtime.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"
#include "game/content/course.h"
#include "game/core/race_run.h"
#include "game/world/world_util.h"

namespace rr::game {

namespace {
// Each axis runs between -delta and +delta at its own speed, and a speed of 0 keeps that axis at
// its base. With delta 1.5 and xs 2, t = 0.785 gives sin(1.57), about 1, so x is offset by 1.5.
Vec3 wave(float t, float delta, float xs, float ys, float zs) {
    return Vec3{std::sin(t * xs), std::sin(t * ys), std::sin(t * zs)} * delta;
}
}  // namespace

RR_DESCRIBE(LeftRightMove, Component) {
    d.category(kCourseComponent);
    d.field("delta", &LeftRightMove::delta)
        .field("Xspeed", &LeftRightMove::Xspeed)
        .field("Yspeed", &LeftRightMove::Yspeed)
        .field("Zspeed", &LeftRightMove::Zspeed)
        .field("startPos", &LeftRightMove::startPos);
}

void LeftRightMove::onEnable() {
    // Taken again on every enable: an object switched off at x = 5 and back on with delta 1.5 then
    // swings between 3.5 and 6.5.
    startPos = transform().localPosition();
}
void LeftRightMove::start() {
    collidersFollow(gameObject());
}

void LeftRightMove::fixedUpdate() {
    transform().setLocalPosition(startPos + wave(gameTime(*this), delta, Xspeed, Yspeed, Zspeed));
}

RR_DESCRIBE(LeftRightRotate, Component) {
    d.category(kCourseComponent);
    d.field("delta", &LeftRightRotate::delta)
        .field("Xspeed", &LeftRightRotate::Xspeed)
        .field("Yspeed", &LeftRightRotate::Yspeed)
        .field("Zspeed", &LeftRightRotate::Zspeed)
        .field("startRotation", &LeftRightRotate::startRotation);
}

void LeftRightRotate::start() {
    startRotation = transform().localEulerAngles();
    collidersFollow(gameObject());
}

void LeftRightRotate::fixedUpdate() {
    // Recorded in local angles, written in world angles: the same for the courses' root-level props.
    transform().setEulerAngles(startRotation + wave(gameTime(*this), delta, Xspeed, Yspeed, Zspeed));
}

RR_DESCRIBE(LeftRightScale, Component) {
    d.category(kCourseComponent);
    d.field("delta", &LeftRightScale::delta)
        .field("Xspeed", &LeftRightScale::Xspeed)
        .field("Yspeed", &LeftRightScale::Yspeed)
        .field("Zspeed", &LeftRightScale::Zspeed)
        .field("startScale", &LeftRightScale::startScale);
}

void LeftRightScale::start() {
    startScale = transform().localScale();
}

void LeftRightScale::fixedUpdate() {
    // The scale stays positive only on axes where the base exceeds delta: base 2 with delta 1.5
    // pulses between 0.5 and 3.5.
    transform().setLocalScale(startScale + wave(gameTime(*this), delta, Xspeed, Yspeed, Zspeed));
}

RR_DESCRIBE(LeftRightFade, Component) {
    d.field("Xspeed", &LeftRightFade::Xspeed)
        .ref("image", &LeftRightFade::image)
        .field("v", &LeftRightFade::v);
}

void LeftRightFade::fixedUpdate() {
    // Cosine starts at 1, so the image is fully opaque at time 0 and stays so when Xspeed is 0.
    v = std::cos(gameTime(*this) * Xspeed);
    if (image) image->setAlpha(v);
}

RR_DESCRIBE(DoRotate, Component) {
    d.category(kCourseComponent);
    d.ref("flameThrowr", &DoRotate::flameThrowr);
}

void DoRotate::start() {
    collidersFollow(gameObject());
}

void DoRotate::onEnable() {
    if (flameThrowr) flameThrowr->emissionRate = 75;
    // Enabling again in mid-spin must end the old sequence first, or two would turn the nozzle at
    // once and the older one would cut the new flame short.
    spin_.kill();
    spin_ = runtime().tweens().sequence(this);
    Transform* t = &transform();
    for (int i = 0; i < 5; ++i) {
        // Each quarter turn starts from wherever the last one left the nozzle.
        auto from = std::make_shared<Quat>();
        spin_.append(runtime().tweens().to<float>(
            this, t,
            [t, from] {
                *from = t->localRotation();
                // Starting from 0 makes the tweened value the angle turned within this quarter.
                // The getter and setter share one Quat because each lambda holds its own copy of
                // its captures.
                return 0.f;
            },
            [t, from](const float& a) { t->setLocalRotation(*from * Quat::angleAxis(a, Vec3::right())); },
            90.f, 0.125f));
    }
    // Runs after the fifth turn, at 5 x 0.125 = 0.625 s, so the flame lasts as long as the spin.
    spin_.appendCallback([this] {
        if (flameThrowr) flameThrowr->emissionRate = 0;
    });
}

RR_DESCRIBE(Move, Component) {
    d.category(kCourseComponent);
    d.field("moveAxis", &Move::moveAxis);
}

void Move::update() {
    // A fixed step per frame, not per second: the drift is quicker at high frame rates.
    transform().translate(moveAxis * float(Time::kFixedDeltaTime), Space::World);
}

void Move::start() {
    collidersFollow(gameObject());
}

RR_DESCRIBE(LookAt, Component) {
    d.category(kCourseComponent);
    d.ref("target", &LookAt::target);
}

void LookAt::start() {
    collidersFollow(gameObject());
}

void LookAt::lateUpdate() {
    // Done late in the frame, after update hooks have moved the target; without a target the
    // object keeps its rotation.
    if (target) transform().lookAt(target->transform());
}

RR_DESCRIBE(rotation, Component) {
    d.category(kCourseComponent);
    d.field("x", &rotation::x)
        .field("y", &rotation::y)
        .field("z", &rotation::z)
        .field("speed", &rotation::speed);
}

void rotation::start() {
    collidersFollow(gameObject());
}

void rotation::update() {
    // Scaled by frame time, so speed 90 turns 1.8 degrees in a 0.02 s frame. With several flags
    // set, each later turn uses axes already tilted by the earlier ones.
    const float step = speed * float(runtime().time().deltaTime);
    if (x) transform().rotate(Vec3{step, 0, 0}, Space::Self);
    if (y) transform().rotate(Vec3{0, step, 0}, Space::Self);
    if (z) transform().rotate(Vec3{0, 0, step}, Space::Self);
}

RR_DESCRIBE(BoundRotation, Component) {
    d.category(kCourseComponent);
    d.field("z", &BoundRotation::z).field("y", &BoundRotation::y);
}

void BoundRotation::update() {
    RaceRun* run = RaceRun::current.get();
    Transform* ridden = run ? run->riddenBody() : nullptr;
    if (!ridden) return;
    Transform& body = *ridden;
    if (z) {
        Vec3 e = body.localEulerAngles();
        body.setLocalEulerAngles({e.x, e.y, 0});
    }
    if (y) {
        // The angles are read again so that a roll zeroed just above is not written back.
        Vec3 e = body.localEulerAngles();
        body.setLocalEulerAngles({e.x, 0, e.z});
    }
}

}  // namespace rr::game
