#pragma once
// A bike-like physics rig (a body and two wheels on hinges, ten kinematic ragdoll bodies, a course of
// static boxes, four ground probes a step), once through the game's physics and once as a bare Bullet
// loop built the way Bullet's own examples do it, so the two step the same bodies and can be compared.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"

namespace rr::bench {

inline constexpr float kRigStep = 0.02f;

struct WrapperRig {
    Runtime rt;
    PhysicsWorld& world = PhysicsWorld::of(rt);
    Rigidbody* body = nullptr;
    Rigidbody* back = nullptr;
    Rigidbody* front = nullptr;
    std::vector<Rigidbody*> ragdoll;
    int steps = 0;

    explicit WrapperRig(int pieces);
    void reset();
    /// One step with the rider following the body and the four probes; returns how many touched ground.
    int step();
};

struct BareRig {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    btRigidBody *body = nullptr, *back = nullptr, *front = nullptr;
    std::vector<btRigidBody*> ragdoll;
    btSphereShape probeShape{0.4f};
    btCollisionObject probe;
    int steps = 0;

    /// `tuned`: static bounds are not refreshed each step and the course pieces share one shape.
    BareRig(int pieces, bool tuned);
    ~BareRig();
    BareRig(const BareRig&) = delete;
    BareRig& operator=(const BareRig&) = delete;
    void reset();
    int step();

  private:
    btRigidBody* add(btCollisionShape* shape, float mass, const btVector3& at, int flags = 0);
    btCollisionShape* own(btCollisionShape* s);
    bool probeAt(const btVector3& at, float r);
};

}  // namespace rr::bench
