#include "app/bench/lent_world.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/bench/ride.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/race/level_manager.h"

namespace rr::bench {
namespace {

// Bullet alone rides the bike on, with the rider's limbs kept on it; the game then gets back the
// world it lent, as it was, and rides on.
TEST(LentWorld, StepsTheRideBodiesAloneAndGivesThemBack) {
    LongRoad road;
    Ride r(road.dir);
    r.rideFor(kWarmUpFrames);
    btDiscreteDynamicsWorld& game = PhysicsWorld::of(r.rt).bullet();
    const int objects = game.getNumCollisionObjects(), joints = game.getNumConstraints();
    ASSERT_GT(joints, 0);
    const float z0 = r.lm().MainRigidBody->position().z;
    {
        LentWorld bare(PhysicsWorld::of(r.rt), *r.lm().MainRigidBody);
        EXPECT_EQ(game.getNumCollisionObjects(), 0);
        EXPECT_EQ(bare.objects(), objects);
        EXPECT_EQ(bare.world().getNumConstraints(), joints);
        auto farthestLimb = [&] {
            float d = 0;
            const btVector3 at = bare.carrier().getWorldTransform().getOrigin();
            for (int i = 0; i < bare.objects(); ++i)
                if (const btCollisionObject* o = bare.world().getCollisionObjectArray()[i]; o->isKinematicObject())
                    d = std::max(d, o->getWorldTransform().getOrigin().distance(at));
            return d;
        };
        // Limbs are placed before each step, so they trail the bike by one step's travel.
        bare.step();
        const float reach = farthestLimb();
        for (int i = 0; i < 100; ++i) bare.step();
        // At top speed the bike coasts on for tens of metres, on its wheels, with the rider aboard.
        const btVector3 at = bare.carrier().getWorldTransform().getOrigin();
        EXPECT_GT(at.z() - z0, 20);
        EXPECT_NEAR(at.y(), r.lm().MainRigidBody->worldCenterOfMass().y, 0.3);
        EXPECT_NEAR(farthestLimb(), reach, 0.01);
    }
    EXPECT_EQ(game.getNumCollisionObjects(), objects);
    EXPECT_EQ(game.getNumConstraints(), joints);
    r.rideFor(120);
    EXPECT_GT(r.lm().MainRigidBody->position().z - z0, 20);
    EXPECT_TRUE(r.lm().canFail) << "the ride went on without a crash";
}

}  // namespace
}  // namespace rr::bench
