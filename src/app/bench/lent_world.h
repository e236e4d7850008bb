#pragma once
// The gameplay world's own Bullet objects (course pieces, bike, rider, triggers and joints) lent for
// a while to a world built the way Bullet's examples build one, with Bullet's default settings, so
// that Bullet alone can step the very bodies a ride steps. The game's pair rules come along as an
// overlap filter, so the same pairs meet; everything else is Bullet's: bounds refreshed for every
// object each step, simulation islands, gravity applied by Bullet. Kinematic objects (the rider's
// limbs and the trigger on the rider's body) are carried with the bike's main body each step, as a
// bare program riding the same bodies would carry them.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace rr {
class PhysicsWorld;
class Rigidbody;
}

namespace rr::bench {

class LentWorld {
public:
    /// Takes every object and joint out of `from`; `carrier` is the body the kinematic ones ride on.
    LentWorld(PhysicsWorld& from, const Rigidbody& carrier);
    /// Gives everything back to the game's world with the poses and speeds it had when lent.
    ~LentWorld();
    LentWorld(const LentWorld&) = delete;
    LentWorld& operator=(const LentWorld&) = delete;

    /// One 0.02 s step: one frame at 60 a second and time scale 1.2.
    void step();
    int objects() const { return world_.getNumCollisionObjects(); }
    const btRigidBody& carrier() const { return *carrier_; }
    btDiscreteDynamicsWorld& world() { return world_; }

private:
    struct Filter : btOverlapFilterCallback {
        const PhysicsWorld* rules = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };
    struct Lent {
        btCollisionObject* object;
        int group, mask, activation, bodyFlags;
        btTransform pose, interpolated;
        btVector3 velocity, spin;
    };
    struct Carried {
        btCollisionObject* object;
        btTransform offset;  // in the carrier's frame
    };
    struct Joined {
        btTypedConstraint* constraint;
        bool noCollisionBetween;  // the two bodies it joins do not collide with each other
    };

    PhysicsWorld& from_;
    const btRigidBody* carrier_ = nullptr;
    std::vector<Lent> lent_;
    std::vector<Carried> carried_;
    std::vector<Joined> joined_;
    Filter filter_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
};

}  // namespace rr::bench
