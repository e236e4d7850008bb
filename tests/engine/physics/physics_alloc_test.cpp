// Counts Bullet's heap allocations during physics steps (they go through its aligned allocator, which
// can be redirected here). The game's own side of the step is counted by the physics benchmark, whose
// binary replaces operator new; this test binary keeps the sanitizers' own.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>

#include "physics_fixture.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* bulletAlloc(size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void bulletFree(void* p) { std::free(p); }
}  // namespace

namespace rr::test {
namespace {

struct EventCounter : Component {
    RR_COMPONENT(EventCounter)
public:
    int triggers = 0, contacts = 0;
    void onTriggerEnter(Collider&) override { ++triggers; }
    void onTriggerExit(Collider&) override { ++triggers; }
    void onCollisionEnter(const Collision&) override { ++contacts; }
    void onCollisionExit(const Collision&) override { ++contacts; }
};

TEST(PhysicsAllocations, BulletAllocatesNothingInAStepAfterWarmUp) {
    btAlignedAllocSetCustom(bulletAlloc, bulletFree);
    {
        PhysicsScene s;
        // A course of separate pieces with trigger zones along it, so that contacts and triggers
        // begin and end while the bike rides.
        for (int i = 0; i < 120; ++i) s.staticBox("Piece", {0, -0.5f, float(i) * 2}, {4, 1, 2});
        for (int i = 0; i < 20; ++i) s.staticBox("Zone", {0, 1, 6 + float(i) * 12}, {4, 2, 1}).getComponent<BoxCollider>()->setIsTrigger(true);
        const int freeze = RigidbodyConstraints::FreezeRotationY | RigidbodyConstraints::FreezeRotationZ |
                           RigidbodyConstraints::FreezePositionX;
        Bike bike = buildBike(s, {0, 0.1f, 2}, freeze);
        auto& events = bike.body->gameObject().addComponent<EventCounter>();
        std::vector<Rigidbody*> ragdoll;
        for (int i = 0; i < 10; ++i) {
            Rigidbody& bone = s.body<CapsuleCollider>("Bone", {0, 1.5f, 2});
            auto& shape = *bone.gameObject().getComponent<CapsuleCollider>();
            shape.radius = 0.1f;
            shape.height = 0.4f;
            bone.setIsKinematic(true);
            ragdoll.push_back(&bone);
        }
        Rigidbody& rider = *ragdoll[0];
        rider.gameObject().getComponent<CapsuleCollider>()->setIsTrigger(true);

        auto drive = [&] {
            bike.back->addTorque({60, 0, 0});
            Vec3 at = bike.body->position();
            for (size_t i = 0; i < ragdoll.size(); ++i) ragdoll[i]->transform().setPosition(at + Vec3{0, 0.6f + 0.1f * float(i), 0});
            int grounded = s.world.checkSphere(bike.back->position(), 0.4f) + s.world.checkSphere(bike.front->position(), 0.4f) +
                           s.world.checkSphere(at, 0.2f) + s.world.checkSphere(at + Vec3{0, 0, 0.5f}, 0.2f);
            s.world.physicsStep(Time::kFixedDeltaTime);
            return grounded;
        };
        for (int i = 0; i < 300; ++i) drive();
        int before = events.triggers;
        gAllocations = 0;
        gCounting = true;
        int grounded = 0;
        for (int i = 0; i < 300; ++i) grounded += drive();
        gCounting = false;
        EXPECT_EQ(gAllocations.load(), 0);
        EXPECT_GT(events.triggers, before);  // the measured steps did cross trigger zones
        EXPECT_GT(grounded, 0);
        EXPECT_GT(bike.body->position().z, 30.f);
    }
    btAlignedAllocSetCustom(nullptr, nullptr);
}

}  // namespace
RR_DESCRIBE(EventCounter, Component) {}
}  // namespace rr::test
