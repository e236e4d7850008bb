/*
 * Moves the contents of one Bullet world into another and back. The constructor records what the
 * move would lose or change, such as filter bits, activation, flags, poses, speeds and joint
 * settings, then empties the game's world and fills its own. step() runs only the second world,
 * and the destructor restores the first from those records. In both directions joints leave before
 * the bodies they link and return after them. The game's world must outlive this object, which
 * keeps a reference to it.
 */
#include "app/bench/lent_world.h"

#include <stdexcept>

#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_world.h"

namespace rr::bench {

namespace {
constexpr float kStep = 0.02f;

// Bullet lists a joint in its bodies' references only if it was added with collisions between them
// switched off, so finding it there recovers that flag. Ask before removeConstraint, which drops
// the reference.
bool linksWithoutCollision(btTypedConstraint& c) {
    btRigidBody& a = c.getRigidBodyA();
    for (int i = 0; i < a.getNumConstraintRefs(); ++i)
        if (a.getConstraintRef(i) == &c) return true;
    return false;
}
}  // namespace

// Bullet asks this callback in place of its own group and mask test.
bool LentWorld::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    return rules->allowPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                            static_cast<const btCollisionObject*>(p1->m_clientObject));
}

LentWorld::LentWorld(PhysicsWorld& from, const Rigidbody& carrier) : from_(from) {
    btDiscreteDynamicsWorld& game = from.bullet();
    for (int i = 0; i < game.getNumCollisionObjects() && !carrier_; ++i) {
        const btCollisionObject* o = game.getCollisionObjectArray()[i];
        if (const PhysicsOwner* owner = ownerOf(o); owner && owner->body == &carrier) carrier_ = btRigidBody::upcast(o);
    }
    // Thrown before anything is taken, because a constructor that throws gets no destructor call
    // to give it back.
    if (!carrier_) throw std::invalid_argument("the carrier body is not in the world");
    Vec3 g = from.gravity();
    world_.setGravity(btVector3(g.x, g.y, g.z));
    filter_.rules = &from;
    broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);

    for (int i = 0; i < game.getNumConstraints(); ++i) {
        btTypedConstraint* c = game.getConstraint(i);
        joined_.push_back({c, linksWithoutCollision(*c)});
    }
    for (const Joined& j : joined_) game.removeConstraint(j.constraint);

    const btTransform carrierPose = carrier_->getWorldTransform();
    for (int i = 0; i < game.getNumCollisionObjects(); ++i) {
        btCollisionObject* o = game.getCollisionObjectArray()[i];
        const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        // Group and mask are read from the broadphase proxy, which is gone once the object leaves
        // the world.
        Lent l{o, proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask, o->getActivationState(), 0,
               o->getWorldTransform(), o->getInterpolationWorldTransform(), {0, 0, 0}, {0, 0, 0}};
        if (btRigidBody* rb = btRigidBody::upcast(o)) {
            l.bodyFlags = rb->getFlags();
            l.velocity = rb->getLinearVelocity();
            l.spin = rb->getAngularVelocity();
        }
        lent_.push_back(l);
        // With an unrotated carrier at (0, 1, 5), an object at (0, 2, 5) gets offset (0, 1, 0);
        // when the carrier reaches z 6, step() puts it at (0, 2, 6).
        if (o->isKinematicObject()) carried_.push_back({o, carrierPose.inverse() * o->getWorldTransform()});
    }
    for (auto it = lent_.rbegin(); it != lent_.rend(); ++it) game.removeCollisionObject(it->object);

    for (const Lent& l : lent_) {
        if (btRigidBody* rb = btRigidBody::upcast(l.object)) {
            // The game applies gravity itself before each step; here Bullet does.
            rb->setFlags(l.bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
            world_.addRigidBody(rb, l.group, l.mask);
        } else {
            world_.addCollisionObject(l.object, l.group, l.mask);
        }
    }
    for (const Joined& j : joined_) world_.addConstraint(j.constraint, j.noCollisionBetween);
}

LentWorld::~LentWorld() {
    for (const Joined& j : joined_) world_.removeConstraint(j.constraint);
    for (auto it = lent_.rbegin(); it != lent_.rend(); ++it) world_.removeCollisionObject(it->object);
    btDiscreteDynamicsWorld& game = from_.bullet();
    for (const Lent& l : lent_) {
        l.object->setWorldTransform(l.pose);
        l.object->setInterpolationWorldTransform(l.interpolated);
        if (btRigidBody* rb = btRigidBody::upcast(l.object)) {
            rb->setFlags(l.bodyFlags);
            // Clears the gravity the lending world stored in the body; with the world-gravity flag
            // restored, adding it to the game's world would leave that value in place.
            rb->setGravity(btVector3(0, 0, 0));
            rb->setLinearVelocity(l.velocity);
            rb->setAngularVelocity(l.spin);
            game.addRigidBody(rb, l.group, l.mask);
        } else {
            game.addCollisionObject(l.object, l.group, l.mask);
        }
        // Comes after adding, which puts static bodies to sleep, and is forced because the plain
        // setter will not leave the states that disable deactivation or simulation.
        l.object->forceActivationState(l.activation);
    }
    for (const Joined& j : joined_) game.addConstraint(j.constraint, j.noCollisionBetween);
}

void LentWorld::step() {
    const btTransform& at = carrier_->getWorldTransform();
    for (const Carried& c : carried_) {
        btTransform pose = at * c.offset;
        c.object->setWorldTransform(pose);
        // A kinematic body's speed comes from its last two poses; a trigger is only placed.
        if (!btRigidBody::upcast(c.object)) c.object->setInterpolationWorldTransform(pose);
    }
    world_.stepSimulation(kStep, 1, kStep);
}

}  // namespace rr::bench
