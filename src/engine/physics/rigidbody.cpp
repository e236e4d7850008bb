/*
 * Wraps one Bullet rigid body whose origin and axes are the object's mass frame rather than its
 * transform: the Bullet pose is the object's pose times principal_, and reads undo that product.
 * Solid colliders become children of one compound shape placed relative to principal_, while
 * triggers get collision objects of their own. Changes to mass, centre of mass, inertia rotation
 * or the set of solid parts go through refreshMass, which rebuilds principal_, the child poses and
 * the inertia while the object stays where it was. With no Bullet body, setters store their values
 * or write the transform, and forces are ignored.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_world.h"

namespace rr {

namespace {
// Pose of `t` (with an offset in its local space) relative to the unscaled frame of `frame`.
btTransform relativePose(const Transform& frame, const Transform& t, Vec3 localOffset) {
    // Both terms are world-space, so the result is in world units whatever the frame's scale: an
    // unrotated frame at (10,0,0) and a point at (12,0,0) give an origin of (2,0,0) even if the
    // frame is scaled by 2.
    Quat inv = frame.rotation().inverse();
    return toBt(inv * (t.transformPoint(localOffset) - frame.position()), inv * t.rotation());
}
}  // namespace

// principal_ starts as identity, so the Bullet pose and the object's pose coincide until
// refreshMass moves the mass frame.
Rigidbody::Rigidbody()
    : info_(std::make_unique<PhysicsOwner>()), principal_(std::make_unique<btTransform>(btTransform::getIdentity())) {
    info_->body = this;
}
Rigidbody::~Rigidbody() = default;

void Rigidbody::onEnable() { PhysicsWorld::of(runtime()).addBody(*this); }
// Looks the world up with findService and tests for null, so disabling without a PhysicsWorld does
// nothing.
void Rigidbody::onDisable() {
    if (auto* w = runtime().findService<PhysicsWorld>()) w->removeBody(*this);
}

// ---------------------------------------------------------------- properties

void Rigidbody::setMass(float m) {
    // Zero and negative masses become 1e-7, because Bullet takes a mass of 0 to mean a static
    // body.
    mass_ = std::max(m, 1e-7f);
    refreshMass();
}

void Rigidbody::setIsKinematic(bool k) {
    if (k == kinematic_) return;
    kinematic_ = k;
    if (!body_) return;
    int flags = body_->getCollisionFlags();
    body_->setCollisionFlags(k ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    // Swaps the mass properties for the new kind: zero mass and inertia when kinematic, mass_ and
    // the computed inertia when dynamic. It reads kinematic_, so that must already be set.
    refreshMass();
    // The kinematic velocity Bullet derives starts from here, so the switch implies no motion.
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
    PhysicsWorld::of(runtime()).refreshBody(*this);
}

void Rigidbody::setConstraints(int flags) {
    constraints_ = flags & RigidbodyConstraints::FreezeAll;
    applyFactors();
}

// Turns the constraint bits into one factor per world axis, 0 for frozen and 1 for free. The
// current velocities are multiplied too, so a body moving at (3,4,0) drops to (3,0,0) as soon as Y
// is frozen instead of drifting on.
void Rigidbody::applyFactors() {
    if (!body_) return;
    auto factor = [&](int x, int y, int z) {
        return btVector3((constraints_ & x) ? 0.f : 1.f, (constraints_ & y) ? 0.f : 1.f, (constraints_ & z) ? 0.f : 1.f);
    };
    btVector3 lf = factor(RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionY,
                          RigidbodyConstraints::FreezePositionZ);
    btVector3 af = factor(RigidbodyConstraints::FreezeRotationX, RigidbodyConstraints::FreezeRotationY,
                          RigidbodyConstraints::FreezeRotationZ);
    body_->setLinearFactor(lf);
    body_->setAngularFactor(af);
    body_->setLinearVelocity(body_->getLinearVelocity() * lf);
    body_->setAngularVelocity(body_->getAngularVelocity() * af);
}

void Rigidbody::setCenterOfMass(Vec3 local) {
    com_ = local;
    comSet_ = true;
    refreshMass();
}

// com_ is not cleared here; with a body, refreshMass overwrites it with the volume-weighted centre
// of the parts.
void Rigidbody::resetCenterOfMass() {
    comSet_ = false;
    refreshMass();
}

Vec3 Rigidbody::worldCenterOfMass() const {
    // The Bullet body's origin is the centre of mass, because principal_ has com_ as its origin.
    if (body_) return fromBt(body_->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * com_;
}

void Rigidbody::setInertiaTensorRotation(Quat q) {
    inertiaRot_ = q.normalized();
    refreshMass();
}

Vec3 Rigidbody::velocity() const { return body_ ? fromBt(body_->getLinearVelocity()) : pendingVelocity_; }
Vec3 Rigidbody::angularVelocity() const { return body_ ? fromBt(body_->getAngularVelocity()) : pendingAngular_; }

// With a body, frozen axes are filtered out by the factor. Without one, the value is kept in
// pendingVelocity_ unfiltered.
void Rigidbody::setVelocity(Vec3 v) {
    if (body_)
        body_->setLinearVelocity(toBt(v) * body_->getLinearFactor());
    else
        pendingVelocity_ = v;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (body_)
        body_->setAngularVelocity(toBt(w) * body_->getAngularFactor());
    else
        pendingAngular_ = w;
}

Vec3 Rigidbody::pointVelocity(Vec3 p) const {
    if (!body_) return pendingVelocity_;
    // Bullet expects the offset from the centre of mass in world axes and adds spin to the linear
    // velocity: turning at (0,1,0), a point 2 along x gains (0,0,-2). Without a body, the pending
    // spin is not counted.
    return fromBt(body_->getVelocityInLocalPoint(toBt(p) - body_->getCenterOfMassPosition()));
}

// ---------------------------------------------------------------- pose

Vec3 Rigidbody::position() const { return body_ ? fromBt(objectPose().getOrigin()) : transform().position(); }
Quat Rigidbody::rotation() const { return body_ ? fromBt(objectPose().getRotation()) : transform().rotation(); }

// Inverts the product made in placeBody. Needs body_, so callers test for it first.
btTransform Rigidbody::objectPose() const { return body_->getWorldTransform() * principal_->inverse(); }

// Takes the object's pose, not Bullet's. The interpolation transform is set to the same value, so
// the jump is not read as motion when Bullet derives a kinematic velocity.
void Rigidbody::placeBody(const btTransform& pose) {
    btTransform w = pose * *principal_;
    body_->setWorldTransform(w);
    body_->setInterpolationWorldTransform(w);
    // A kinematic body's inverse inertia is zero in any pose (refreshMass makes it so); the rider's
    // limbs are placed every step.
    if (!kinematic_) body_->updateInertiaTensor();
    // A body outside the broadphase has no box to update; one inside would otherwise be tested at
    // its old place until the next refresh.
    if (body_->getBroadphaseHandle()) PhysicsWorld::of(runtime()).bullet().updateSingleAabb(body_.get());
}

void Rigidbody::setPosition(Vec3 p) {
    transform().setPosition(p);
    if (!body_) return;
    placeBody(toBt(p, rotation()));
    // Recorded after the write above, so versionSeen_ already includes the change made here.
    versionSeen_ = transform().version();
}

void Rigidbody::setRotation(Quat q) {
    transform().setRotation(q);
    if (!body_) return;
    placeBody(toBt(position(), q));
    versionSeen_ = transform().version();
}

// Only a kinematic body gets a target; others are placed at once. The first move call also fills
// the other half of the target from the current pose, so moving the position alone keeps the
// rotation, and a later moveRotation keeps movePos_.
void Rigidbody::movePosition(Vec3 p) {
    if (!body_ || !kinematic_) return setPosition(p);
    if (!hasMoveTarget_) moveRot_ = rotation();
    movePos_ = p;
    hasMoveTarget_ = true;
}

void Rigidbody::moveRotation(Quat q) {
    if (!body_ || !kinematic_) return setRotation(q);
    if (!hasMoveTarget_) movePos_ = position();
    moveRot_ = q.normalized();
    hasMoveTarget_ = true;
}

// ---------------------------------------------------------------- forces

// Every mode becomes a velocity change now: Force and Acceleration are what the step's integration
// would add (times the fixed step), Impulse and VelocityChange act at once.
void Rigidbody::applyLinear(Vec3 dv) {
    // The kinematic test matters because Acceleration and VelocityChange never multiply by the
    // inverse mass, which would otherwise cancel them.
    if (!body_ || kinematic_) return;
    body_->setLinearVelocity(body_->getLinearVelocity() + toBt(dv) * body_->getLinearFactor());
}

void Rigidbody::applyAngular(Vec3 dw) {
    if (!body_ || kinematic_) return;
    body_->setAngularVelocity(body_->getAngularVelocity() + toBt(dw) * body_->getAngularFactor());
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    if (!body_ || kinematic_) return;
    const float dt = float(Time::kFixedDeltaTime);
    const float invMass = body_->getInvMass();
    switch (mode) {
        // For example, a force of 10 on a mass of 2 with a step of 0.02 adds 10 * 0.5 * 0.02 = 0.1
        // to the velocity.
        case ForceMode::Force: applyLinear(f * (invMass * dt)); break;
        case ForceMode::Acceleration: applyLinear(f * dt); break;
        case ForceMode::Impulse: applyLinear(f * invMass); break;
        case ForceMode::VelocityChange: applyLinear(f); break;
    }
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    if (!body_ || kinematic_) return;
    const float dt = float(Time::kFixedDeltaTime);
    // The world-space inverse inertia depends on the body's rotation, which is why placeBody
    // updates it for dynamic bodies.
    const btMatrix3x3& invI = body_->getInvInertiaTensorWorld();
    switch (mode) {
        case ForceMode::Force: applyAngular(fromBt(invI * toBt(t)) * dt); break;
        case ForceMode::Acceleration: applyAngular(t * dt); break;
        case ForceMode::Impulse: applyAngular(fromBt(invI * toBt(t))); break;
        case ForceMode::VelocityChange: applyAngular(t); break;
    }
}

// Uses the object's rotation, not the Bullet body's, which also contains the inertia rotation.
void Rigidbody::addRelativeForce(Vec3 f, ForceMode mode) { addForce(rotation() * f, mode); }
void Rigidbody::addRelativeTorque(Vec3 t, ForceMode mode) { addTorque(rotation() * t, mode); }

void Rigidbody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    addForce(f, mode);
    // The lever arm starts at the centre of mass: a force (0,0,1) applied 2 along x gives a torque
    // of (0,-2,0), and a force through the centre gives none.
    addTorque(cross(p - worldCenterOfMass(), f), mode);
}

// ---------------------------------------------------------------- parts and mass

void Rigidbody::attachPart(Collider& c) {
    c.owner_ = this;
    c.poseInBody_ = std::make_unique<btTransform>(relativePose(transform(), c.transform(), c.center));
    // Stores the difference of the two versions, which stays the same when both advance equally:
    // 12 and 7 give 5, as do 13 and 8.
    c.versionSeen_ = c.transform().version() - transform().version();
    c.ownShape_ = c.makeShape(c.transform().lossyScale(), false);
    c.shape_ = c.ownShape_.get();
    // A trigger stays out of the compound, so it adds no mass and no contact response. Its object
    // needs its shape and pose before it is added, since Bullet computes the bounding box on
    // entry.
    if (c.isTrigger()) {
        c.info_->collider = &c;
        c.info_->body = this;
        c.object_ = std::make_unique<btCollisionObject>();
        c.object_->setCollisionShape(c.shape_);
        c.object_->setUserPointer(c.info_.get());
        c.object_->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                     btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        btTransform pose = body_->getWorldTransform() * principal_->inverse() * *c.poseInBody_;
        c.object_->setWorldTransform(pose);
        c.object_->setInterpolationWorldTransform(pose);
        PhysicsWorld::of(runtime()).bullet().addCollisionObject(c.object_.get(), btBroadphaseProxy::SensorTrigger,
                                                                btBroadphaseProxy::AllFilter);
        c.object_->setActivationState(DISABLE_DEACTIVATION);
        triggers_.push_back(&c);
        return;
    }
    // The index must equal the part's slot in both parts_ and the compound; detachPart and
    // updatePartPose rely on that.
    c.childIndex_ = int(parts_.size());
    compound_->addChildShape(principal_->inverse() * *c.poseInBody_, c.shape_);
    parts_.push_back(&c);
    refreshMass();
}

void Rigidbody::detachPart(Collider& c) {
    if (c.object_) {
        PhysicsWorld::of(runtime()).bullet().removeCollisionObject(c.object_.get());
        c.object_.reset();
        triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), &c), triggers_.end());
    } else if (c.childIndex_ >= 0) {
        // Bullet moves the last child into the freed slot; the part list follows it.
        size_t i = size_t(c.childIndex_);
        compound_->removeChildShapeByIndex(c.childIndex_);
        parts_[i] = parts_.back();
        parts_[i]->childIndex_ = int(i);
        parts_.pop_back();
        // Must run before ownShape_ is released below: a body with a single part may be using that
        // shape directly, and chooseShape switches it to another one here.
        refreshMass();
    }
    c.childIndex_ = -1;
    c.owner_ = nullptr;
    c.shape_ = nullptr;
    c.ownShape_.reset();
}

// Moves a part without recomputing mass: com_, principal_ and the inertia stay as refreshMass last
// left them.
void Rigidbody::updatePartPose(Collider& c) {
    *c.poseInBody_ = relativePose(transform(), c.transform(), c.center);
    c.versionSeen_ = c.transform().version() - transform().version();
    // Triggers have no slot in the compound, so only their stored pose and version change here.
    if (c.childIndex_ < 0) return;
    compound_->updateChildTransform(c.childIndex_, principal_->inverse() * *c.poseInBody_, true);
    // The moved part may have left the mass frame or come into line with it, which decides whether
    // its shape can stand in for the compound.
    chooseShape();
    PhysicsWorld::of(runtime()).bullet().updateSingleAabb(body_.get());
}

// A body made of one part centred on its centre of mass collides with that part's shape directly:
// compound pairs cost more per step and allocate whenever they form.
void Rigidbody::chooseShape() {
    btCollisionShape* want = compound_.get();
    if (parts_.size() == 1) {
        const btTransform& t = compound_->getChildTransform(0);
        btQuaternion q = t.getRotation();
        // Tests whether the child pose is identity, within 1e-6 in distance. The absolute value is
        // needed because q and -q are the same rotation.
        if (t.getOrigin().length2() < 1e-12f && std::fabs(q.w()) > 1 - 1e-6f) want = parts_[0]->shape_;
    }
    if (body_->getCollisionShape() == want) return;
    body_->setCollisionShape(want);
    // Bullet caches a collision algorithm per pair, picked by shape type, so a body already in the
    // world is re-entered after its shape changes.
    if (body_->getBroadphaseHandle()) PhysicsWorld::of(runtime()).refreshBody(*this);
}

void Rigidbody::refreshMass() {
    if (!body_) return;
    // Read before principal_ changes; placeBody below puts the object back at this pose under the
    // new mass frame.
    btTransform pose = objectPose();

    // Mass is shared among the parts by volume; their centre is the default centre of mass.
    float total = 0;
    btVector3 centre(0, 0, 0);
    for (Collider* c : parts_) {
        float v = c->volume(c->transform().lossyScale());
        total += v;
        // Volumes 1 at x = 0 and 3 at x = 4 give a centre of 12 / 4 = 3; a mass of 8 is then split
        // into 2 and 6.
        centre += c->poseInBody_->getOrigin() * v;
    }
    if (!comSet_) com_ = total > 0 ? fromBt(centre / total) : Vec3{};
    *principal_ = toBt(com_, inertiaRot_);

    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (Collider* c : parts_) {
        float m = total > 0 ? mass_ * c->volume(c->transform().lossyScale()) / total : 0;
        btVector3 local(0, 0, 0);
        c->shape_->calculateLocalInertia(m, local);
        const btMatrix3x3& r = c->poseInBody_->getBasis();
        btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
        // Turns the part's inertia from its own axes into the object's axes so that the parts can
        // be summed.
        btMatrix3x3 own = r * diag * r.transpose();
        btVector3 d = c->poseInBody_->getOrigin() - toBt(com_);
        // Parallel axis theorem: a part away from the centre of mass adds its mass times the
        // squared distance. With masses 2 and 6 at distances 3 and 1 along x, this adds 2 * 9 + 6
        // * 1 = 24 about y and z, and nothing about x.
        btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), d.dot(d) - d.y() * d.y(),
                          -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), d.dot(d) - d.z() * d.z());
        for (int i = 0; i < 3; ++i) tensor[i] += own[i] + shift[i] * m;
    }
    btMatrix3x3 rot(toBt(inertiaRot_));
    // Expresses the sum in the axes of inertiaRot_. Bullet takes just three diagonal values, so
    // the off-diagonal terms are not passed on.
    btMatrix3x3 principalTensor = rot.transpose() * tensor * rot;
    btVector3 inertia(principalTensor[0][0], principalTensor[1][1], principalTensor[2][2]);
    // Without solid volume the sum is zero, which Bullet would treat as unable to turn; a tenth of
    // the mass per axis is used instead, so a mass of 5 gets 0.5.
    if (total <= 0) inertia.setValue(0.1f * mass_, 0.1f * mass_, 0.1f * mass_);
    inertia_ = fromBt(inertia);

    // The children are stored relative to principal_, so they are rewritten to stay put on the
    // object. The box is recomputed once afterwards, and chooseShape comes last because it reads
    // the new child pose.
    for (size_t i = 0; i < parts_.size(); ++i)
        compound_->updateChildTransform(int(i), principal_->inverse() * *parts_[i]->poseInBody_, false);
    compound_->recalculateLocalAabb();
    chooseShape();

    if (kinematic_) {
        body_->setMassProps(0, btVector3(0, 0, 0));
        // Bullet marks a body given zero mass as static; the flag is cleared so that it counts as
        // kinematic only.
        body_->setCollisionFlags(body_->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        body_->setMassProps(mass_, inertia);
    }
    placeBody(pose);
    // placeBody skips this for kinematic bodies, yet a body that has just become kinematic still
    // holds its old world inertia.
    body_->updateInertiaTensor();
    // Walks a copy, so the loop does not depend on joints_ staying unchanged during the calls.
    for (Joint* j : std::vector<Joint*>(joints_)) j->destroyConstraint();  // rebuilt on the new frame
}

// Plain members are bound directly; values that are computed, or whose setters also update the
// Bullet body, are exposed through getters.
RR_DESCRIBE(Rigidbody, Component) {
    d.get("mass", [](const Rigidbody& r) { return r.mass(); });
    d.field("drag", &Rigidbody::drag);
    d.field("angularDrag", &Rigidbody::angularDrag);
    d.field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
    d.field("useGravity", &Rigidbody::useGravity);
    d.get("isKinematic", [](const Rigidbody& r) { return r.isKinematic(); });
    d.get("constraints", [](const Rigidbody& r) { return r.constraints(); });
    d.get("velocity", [](const Rigidbody& r) { return r.velocity(); });
    d.get("angularVelocity", [](const Rigidbody& r) { return r.angularVelocity(); });
    d.get("centerOfMass", [](const Rigidbody& r) { return r.centerOfMass(); });
    d.get("worldCenterOfMass", [](const Rigidbody& r) { return r.worldCenterOfMass(); });
    d.get("position", [](const Rigidbody& r) { return r.position(); });
}

}  // namespace rr
