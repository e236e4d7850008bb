// One physics step of a bike-like rig (a body and two wheels on hinges, ten kinematic ragdoll bodies,
// a course of static boxes, four ground probes a step), through the game's physics and through a bare
// Bullet loop built the way Bullet's examples do it.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "alloc_counter.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"

// Every heap allocation of the program while `gCounting` is set: operator new here, and Bullet's own
// allocator below, which does not go through operator new.
namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
void* countedMalloc(size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void bulletFree(void* p) { std::free(p); }
}  // namespace

// These pair malloc with free by design; GCC cannot see that once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    if (void* p = countedMalloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (void* p = countedMalloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return countedMalloc(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return countedMalloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// The same count for the other benchmarks of this program (alloc_counter.h).
namespace rr::bench {
void countAllocations(bool on) { gCounting.store(on, std::memory_order_relaxed); }
int64_t allocationCount() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace rr::bench

namespace {

constexpr float kDt = 0.02f;
constexpr int kResetEvery = 400;  // steps before the bike goes back to the start of the course
const btVector3 kRagdollOffsets[10] = {{0, 0.5f, -0.2f}, {0, 0.8f, -0.2f}, {0, 1.1f, -0.1f}, {0.2f, 1.0f, 0},
                                       {-0.2f, 1.0f, 0},  {0.2f, 0.7f, 0.2f}, {-0.2f, 0.7f, 0.2f}, {0.1f, 0.4f, 0.2f},
                                       {-0.1f, 0.4f, 0.2f}, {0, 1.3f, 0}};

rr::Vec3 piecePosition(int i) { return {0, -0.5f, float(i) * 2.f}; }

// ---------------------------------------------------------------- through the game's physics

struct WrapperRig {
    rr::Runtime rt;
    rr::PhysicsWorld& world = rr::PhysicsWorld::of(rt);
    rr::Rigidbody* body = nullptr;
    rr::Rigidbody* back = nullptr;
    rr::Rigidbody* front = nullptr;
    std::vector<rr::Rigidbody*> ragdoll;
    int steps = 0;

    explicit WrapperRig(int pieces) {
        for (int i = 0; i < pieces; ++i) {
            auto& go = rt.createObject("Piece");
            go.transform().setPosition(piecePosition(i));
            go.addComponent<rr::BoxCollider>().size = {4, 1, 2};
        }
        const int freeze = rr::RigidbodyConstraints::FreezeRotationY | rr::RigidbodyConstraints::FreezeRotationZ |
                           rr::RigidbodyConstraints::FreezePositionX;
        auto& b = rt.createObject("Body");
        b.addComponent<rr::BoxCollider>().size = {0.3f, 0.3f, 1.2f};
        body = &b.addComponent<rr::Rigidbody>();
        body->setMass(10);
        body->setConstraints(freeze);
        for (float z : {-0.6f, 0.6f}) {
            auto& w = rt.createObject(z < 0 ? "BackWheel" : "FrontWheel");
            auto& cyl = w.addComponent<rr::CylinderCollider>();
            cyl.radius = 0.35f;
            cyl.height = 0.15f;
            cyl.direction = 0;
            auto& rb = w.addComponent<rr::Rigidbody>();
            rb.setMass(2);
            rb.setConstraints(freeze);
            auto& h = w.addComponent<rr::HingeJoint>();
            h.axis = {1, 0, 0};
            h.connectedBody = body;
            (z < 0 ? back : front) = &rb;
        }
        for (int i = 0; i < 10; ++i) {
            auto& part = rt.createObject("Bone");
            auto& cap = part.addComponent<rr::CapsuleCollider>();
            cap.radius = 0.1f;
            cap.height = 0.4f;
            auto& rb = part.addComponent<rr::Rigidbody>();
            rb.setIsKinematic(true);
            ragdoll.push_back(&rb);
        }
        reset();
    }
    void reset() {
        body->setPosition({0, 0.75f, 2});
        back->setPosition({0, 0.35f, 1.4f});
        front->setPosition({0, 0.35f, 2.6f});
        for (auto* rb : {body, back, front}) {
            rb->setRotation({});
            rb->setVelocity({});
            rb->setAngularVelocity({});
        }
    }
    int step() {
        if (++steps % kResetEvery == 0) reset();
        back->addTorque({30, 0, 0});
        rr::Vec3 at = body->position();
        for (size_t i = 0; i < ragdoll.size(); ++i)
            ragdoll[i]->transform().setPosition(at + rr::Vec3{kRagdollOffsets[i].x(), kRagdollOffsets[i].y(), kRagdollOffsets[i].z()});
        int grounded = 0;
        grounded += world.checkSphere(back->position(), 0.4f);
        grounded += world.checkSphere(front->position(), 0.4f);
        grounded += world.checkSphere(at + rr::Vec3{0, -0.3f, -0.3f}, 0.2f);
        grounded += world.checkSphere(at + rr::Vec3{0, -0.3f, 0.3f}, 0.2f);
        world.physicsStep(kDt);
        return grounded;
    }
};

// ---------------------------------------------------------------- a bare Bullet loop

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

    btRigidBody* add(btCollisionShape* shape, float mass, const btVector3& at, int flags = 0) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        auto rb = std::make_unique<btRigidBody>(mass, nullptr, shape, inertia);
        rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        rb->setCollisionFlags(rb->getCollisionFlags() | flags);
        if (mass > 0 || flags) rb->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(rb.get());
        bodies.push_back(std::move(rb));
        return bodies.back().get();
    }
    btCollisionShape* own(btCollisionShape* s) {
        shapes.emplace_back(s);
        return s;
    }

    // `tuned`: static bounds are not refreshed each step and the course pieces share one shape.
    BareRig(int pieces, bool tuned) {
        world.setGravity(btVector3(0, -9.81f, 0));
        if (tuned) world.setForceUpdateAllAabbs(false);
        btCollisionShape* shared = tuned ? own(new btBoxShape(btVector3(2, 0.5f, 1))) : nullptr;
        for (int i = 0; i < pieces; ++i) {
            rr::Vec3 p = piecePosition(i);
            add(tuned ? shared : own(new btBoxShape(btVector3(2, 0.5f, 1))), 0, btVector3(p.x, p.y, p.z));
        }
        body = add(own(new btBoxShape(btVector3(0.15f, 0.15f, 0.6f))), 10, {0, 0.75f, 2});
        btCollisionShape* wheel = own(new btCylinderShapeX(btVector3(0.075f, 0.35f, 0.35f)));
        back = add(wheel, 2, {0, 0.35f, 1.4f});
        front = add(wheel, 2, {0, 0.35f, 2.6f});
        for (btRigidBody* rb : {body, back, front}) {
            rb->setLinearFactor(btVector3(0, 1, 1));
            rb->setAngularFactor(btVector3(1, 0, 0));
        }
        for (btRigidBody* w : {back, front}) {
            btVector3 pivot = body->getWorldTransform().invXform(w->getWorldTransform().getOrigin());
            joints.push_back(std::make_unique<btHingeConstraint>(*w, *body, btVector3(0, 0, 0), pivot, btVector3(1, 0, 0),
                                                                 btVector3(1, 0, 0)));
            world.addConstraint(joints.back().get(), true);
        }
        btCollisionShape* bone = own(new btCapsuleShape(0.1f, 0.2f));
        for (int i = 0; i < 10; ++i) ragdoll.push_back(add(bone, 0, {0, 1, 2}, btCollisionObject::CF_KINEMATIC_OBJECT));
        probe.setCollisionShape(&probeShape);
    }
    ~BareRig() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    void reset() {
        const btVector3 at[3] = {{0, 0.75f, 2}, {0, 0.35f, 1.4f}, {0, 0.35f, 2.6f}};
        btRigidBody* rbs[3] = {body, back, front};
        for (int i = 0; i < 3; ++i) {
            rbs[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), at[i]));
            rbs[i]->setLinearVelocity(btVector3(0, 0, 0));
            rbs[i]->setAngularVelocity(btVector3(0, 0, 0));
        }
    }
    struct AnyContact : btCollisionWorld::ContactResultCallback {
        bool hit = false;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                                 int, int) override {
            if (cp.getDistance() < 0) hit = true;
            return 0;
        }
    };
    bool probeAt(const btVector3& at, float r) {
        probeShape.setUnscaledRadius(r);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        AnyContact cb;
        world.contactTest(&probe, cb);
        return cb.hit;
    }
    int step() {
        if (++steps % kResetEvery == 0) reset();
        back->applyTorque(btVector3(30, 0, 0));
        btVector3 at = body->getWorldTransform().getOrigin();
        for (size_t i = 0; i < ragdoll.size(); ++i) {
            btTransform t(btQuaternion::getIdentity(), at + kRagdollOffsets[i]);
            ragdoll[i]->setWorldTransform(t);
            ragdoll[i]->setInterpolationWorldTransform(t);
        }
        int grounded = 0;
        grounded += probeAt(back->getWorldTransform().getOrigin(), 0.4f);
        grounded += probeAt(front->getWorldTransform().getOrigin(), 0.4f);
        grounded += probeAt(at + btVector3(0, -0.3f, -0.3f), 0.2f);
        grounded += probeAt(at + btVector3(0, -0.3f, 0.3f), 0.2f);
        world.stepSimulation(kDt, 1, kDt);
        return grounded;
    }
};

template <class Rig>
void run(benchmark::State& state, Rig& rig) {
    for (int i = 0; i < 200; ++i) rig.step();  // warm-up: pairs, pools and caches settle
    int grounded = 0;
    gAllocations = 0;
    gCounting = true;
    for (auto _ : state) grounded += rig.step();
    gCounting = false;
    benchmark::DoNotOptimize(grounded);
    state.counters["grounded"] = benchmark::Counter(grounded, benchmark::Counter::kAvgIterations);
    state.counters["allocs"] = benchmark::Counter(double(gAllocations.load()), benchmark::Counter::kAvgIterations);
}

void BM_PhysicsStepWrapper(benchmark::State& state) {
    btAlignedAllocSetCustom(countedMalloc, bulletFree);
    {
        WrapperRig rig(int(state.range(0)));
        run(state, rig);
    }
    btAlignedAllocSetCustom(nullptr, nullptr);
}
void BM_PhysicsStepBareDefault(benchmark::State& state) {
    btAlignedAllocSetCustom(countedMalloc, bulletFree);
    {
        BareRig rig(int(state.range(0)), false);
        run(state, rig);
    }
    btAlignedAllocSetCustom(nullptr, nullptr);
}
void BM_PhysicsStepBareTuned(benchmark::State& state) {
    BareRig rig(int(state.range(0)), true);
    run(state, rig);
}

}  // namespace

BENCHMARK(BM_PhysicsStepWrapper)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepBareDefault)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepBareTuned)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
