/*
 * Builds Bullet constraints from joint components, linking a body to another body or to the world.
 * The base class works out one joint frame per side, with x along the joint axis, and tryBuild
 * passes them to the subclass's create, adds the result to Bullet and lists the joint on its
 * bodies. destroyConstraint undoes those steps. The hinge also does work before each step for its
 * motor and spring, while the other types leave everything to the solver.
 */
#include "engine/physics/joints.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cmath>

#include "engine/core/runtime.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_world.h"

namespace rr {

namespace {
// A frame whose x is `axis` and whose y is as close to `secondary` as it can be.
Quat frameFromAxes(Vec3 axis, Vec3 secondary) {
    Vec3 x = axis.normalized();
    // A zero axis would leave no direction to build on, so x stands in.
    if (x.sqrLength() == 0) x = Vec3::right();
    // Removing the part of secondary along x leaves it perpendicular: x = (1, 0, 0) and secondary
    // = (1, 1, 0) give y = (0, 1, 0).
    Vec3 y = secondary - x * dot(secondary, x);
    if (y.sqrLength() < 1e-8f) {
        // A secondary parallel to the axis leaves nothing, so another direction is used: up, or
        // forward when the axis is itself nearly vertical.
        Vec3 other = std::fabs(x.y) < 0.9f ? Vec3::up() : Vec3::forward();
        y = other - x * dot(other, x);
    }
    y = y.normalized();
    Vec3 z = cross(x, y);
    return Quat::lookRotation(z, y);
}
}  // namespace

Joint::Joint() = default;
Joint::~Joint() = default;

void Joint::onEnable() { PhysicsWorld::of(runtime()).addJoint(*this); }
void Joint::onDisable() {
    if (auto* w = runtime().findService<PhysicsWorld>()) w->removeJoint(*this);
}

void Joint::rebuild() {
    // The old constraint goes first, as tryBuild does not look for an existing one.
    // connectedFrameSet_ stays set, so bodies that have drifted are pulled toward their first
    // relative pose; the present one is not adopted.
    destroyConstraint();
    if (registered_) tryBuild();
}

Quat Joint::frameRotationA() const {
    if (!constraint_) return {};
    return own_->rotation() * ownRot_;
}

Quat Joint::frameRotationB() const {
    if (!constraint_) return {};
    // Without a connected body, connectedRot_ is already in world space.
    return other_ ? other_->rotation() * connectedRot_ : connectedRot_;
}

// Returns false and leaves the joint dirty while a body is missing or not yet in the world, or
// when the joint would link a body to itself. Nothing has been added to Bullet at that point, so a
// later attempt can start over.
bool Joint::tryBuild() {
    dirty_ = true;
    own_ = gameObject().getComponent<Rigidbody>();
    other_ = connectedBody.get();
    if (!own_ || !own_->inWorld() || own_ == other_) return false;
    if (other_ && !other_->inWorld()) return false;

    Vec3 ownPos = own_->position();
    Quat ownRot = own_->rotation();
    // Body poses carry no scale, so it goes into the anchor: (1, 0, 0) on an object scaled by 2
    // lies 2 units out.
    ownPos_ = scale(transform().lossyScale(), anchor);
    ownRot_ = frameFromAxes(axis, frameSecondary());
    if (!connectedFrameSet_) {
        // The connected side keeps the frame it had when the joint first formed.
        Vec3 wp = ownPos + ownRot * ownPos_;
        Quat wr = ownRot * ownRot_;
        if (other_) {
            // The world pose of the joint frame is re-expressed in the connected body's space, so
            // it moves with that body.
            Quat inv = other_->rotation().inverse();
            connectedPos_ = inv * (wp - other_->position());
            connectedRot_ = inv * wr;
        } else {
            connectedPos_ = wp;
            connectedRot_ = wr;
        }
        connectedFrameSet_ = true;
    }
    // Bullet measures frames from its own body frame, centred on the mass, while ours are relative
    // to the object; the inverse of principal_ converts between them.
    btTransform frameA = own_->principal_->inverse() * toBt(ownPos_, ownRot_);
    btTransform frameB = other_ ? other_->principal_->inverse() * toBt(connectedPos_, connectedRot_)
                                : toBt(connectedPos_, connectedRot_);
    // The fixed body stands for the world, so its frame is given in world coordinates.
    btRigidBody& b = other_ ? *other_->body_ : btTypedConstraint::getFixedBody();
    constraint_ = create(*own_->body_, b, frameA, frameB);
    // Bullet's flag means "disable collisions between the linked bodies", hence the negation.
    PhysicsWorld::of(runtime()).bullet().addConstraint(constraint_.get(), !enableCollision);
    own_->joints_.push_back(this);
    if (other_) other_->joints_.push_back(this);
    dirty_ = false;
    return true;
}

void Joint::destroyConstraint() {
    dirty_ = true;
    if (!constraint_) return;
    // Bullet holds a plain pointer, so the constraint must leave its world before reset frees it.
    if (auto* w = runtime().findService<PhysicsWorld>()) w->bullet().removeConstraint(constraint_.get());
    for (Rigidbody* rb : {own_, other_})
        if (rb) rb->joints_.erase(std::remove(rb->joints_.begin(), rb->joints_.end(), this), rb->joints_.end());
    constraint_.reset();
}

// The fields listed here are read only in tryBuild, so a change to a live joint takes effect at
// the next Rebuild.
RR_DESCRIBE(Joint, Component) {
    d.field("anchor", &Joint::anchor);
    d.field("axis", &Joint::axis);
    d.field("enableCollision", &Joint::enableCollision);
    d.get("built", [](const Joint& j) { return j.built(); });
    d.op("Rebuild", &Joint::rebuild);
}

// ---------------------------------------------------------------- hinge

std::unique_ptr<btTypedConstraint> HingeJoint::create(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                      const btTransform& frameB) {
    // Bullet's hinge turns about the frame's z; ours about x.
    btMatrix3x3 xToZ(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    btTransform fa(frameA.getBasis() * xToZ, frameA.getOrigin());
    btTransform fb(frameB.getBasis() * xToZ, frameB.getOrigin());
    auto h = std::make_unique<btHingeConstraint>(a, b, fa, fb, false);
    // Bullet's hinge angle is A's turn relative to B about the axis: the same sense as `angle`.
    if (useLimits)
        h->setLimit(limits.min * kDeg2Rad, limits.max * kDeg2Rad);
    return h;
}

// Requires a built constraint, as the pointer is used unchecked. Motor settings are passed on each
// time, so changes to them need no rebuild.
void HingeJoint::beforeStep(float dt) {
    auto* h = static_cast<btHingeConstraint*>(constraint());
    // Bullet limits the motor by impulse per step, not by torque: a force of 100 at dt 0.02 allows
    // 2.
    h->enableAngularMotor(useMotor, motor.targetVelocity * kDeg2Rad, motor.force * dt);
    if (!useSpring) return;
    // Bullet's hinge has no spring: a torque toward the target, damped by the relative turn rate.
    float err = (spring.targetPosition - angle()) * kDeg2Rad;
    float torque = spring.spring * err - spring.damper * velocity() * kDeg2Rad;
    Vec3 ax = frameRotationA() * Vec3::right();
    ownBody()->addTorque(ax * torque);
    // The opposite torque keeps the pair's total angular momentum unchanged; a hinge on the world
    // has no body to receive it.
    if (otherBody()) otherBody()->addTorque(ax * -torque);
}

float HingeJoint::angle() const {
    auto* h = static_cast<btHingeConstraint*>(constraint());
    return h ? h->getHingeAngle() * kRad2Deg : 0.f;
}

float HingeJoint::velocity() const {
    if (!built()) return 0;
    Vec3 ax = frameRotationA() * Vec3::right();
    // Only the relative turn along the axis counts: 2 rad/s against 0.5 gives 1.5, or about 86
    // degrees per second.
    Vec3 rel = ownBody()->angularVelocity() - (otherBody() ? otherBody()->angularVelocity() : Vec3{});
    return dot(rel, ax) * kRad2Deg;
}

// useLimits is read only when the constraint is created, whereas useMotor and useSpring are read
// before each step.
RR_DESCRIBE(HingeJoint, Joint) {
    d.field("useLimits", &HingeJoint::useLimits);
    d.field("useMotor", &HingeJoint::useMotor);
    d.field("useSpring", &HingeJoint::useSpring);
    d.get("angle", [](const HingeJoint& h) { return h.angle(); });
    d.get("velocity", [](const HingeJoint& h) { return h.velocity(); });
}

// ---------------------------------------------------------------- fixed

std::unique_ptr<btTypedConstraint> FixedJoint::create(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                      const btTransform& frameB) {
    // No freedom is left, so the bodies hold the relative pose given by the two frames.
    return std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
}

RR_DESCRIBE(FixedJoint, Joint) {}

// ---------------------------------------------------------------- configurable

std::unique_ptr<btTypedConstraint> ConfigurableJoint::create(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                             const btTransform& frameB) {
    auto j = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, frameA, frameB, RO_XYZ);
    // Bullet reads a lower limit above the upper one as a free axis.
    auto range = [](JointMotion m, float lo, float hi, btScalar& outLo, btScalar& outHi) {
        switch (m) {
            case JointMotion::Locked: outLo = outHi = 0; break;
            case JointMotion::Limited: outLo = lo; outHi = hi; break;
            case JointMotion::Free: outLo = 1; outHi = -1; break;
        }
    };
    // Reused for the angular limits below, once Bullet has copied the linear ones.
    btVector3 lo, hi;
    range(xMotion, -linearLimit, linearLimit, lo[0], hi[0]);
    range(yMotion, -linearLimit, linearLimit, lo[1], hi[1]);
    range(zMotion, -linearLimit, linearLimit, lo[2], hi[2]);
    j->setLinearLowerLimit(lo);
    j->setLinearUpperLimit(hi);
    range(angularXMotion, lowAngularXLimit * kDeg2Rad, highAngularXLimit * kDeg2Rad, lo[0], hi[0]);
    range(angularYMotion, -angularYLimit * kDeg2Rad, angularYLimit * kDeg2Rad, lo[1], hi[1]);
    range(angularZMotion, -angularZLimit * kDeg2Rad, angularZLimit * kDeg2Rad, lo[2], hi[2]);
    j->setAngularLowerLimit(lo);
    j->setAngularUpperLimit(hi);
    const JointDrive* drives[3] = {&xDrive, &yDrive, &zDrive};
    for (int i = 0; i < 3; ++i) {
        // A damper alone is enough to enable the drive; it then slows motion without pulling
        // toward the target. Indices 0 to 2 are the linear axes, so rotation gets no drive.
        if (drives[i]->positionSpring <= 0 && drives[i]->positionDamper <= 0) continue;
        j->enableSpring(i, true);
        j->setStiffness(i, drives[i]->positionSpring);
        j->setDamping(i, drives[i]->positionDamper);
        j->setEquilibriumPoint(i, targetPosition[i]);
    }
    return j;
}

// These are read in create, so changing one on a live joint needs a rebuild.
RR_DESCRIBE(ConfigurableJoint, Joint) {
    d.field("xMotion", &ConfigurableJoint::xMotion);
    d.field("yMotion", &ConfigurableJoint::yMotion);
    d.field("zMotion", &ConfigurableJoint::zMotion);
    d.field("linearLimit", &ConfigurableJoint::linearLimit);
    d.field("targetPosition", &ConfigurableJoint::targetPosition);
}

}  // namespace rr
