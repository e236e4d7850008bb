/*
 * Checks that a scripted physics run gives the same bits each time, both within one process and in
 * a second one. The first test hashes the run twice here, then starts this same executable with a
 * filter that selects ChildRun and reads the hash from its output. An environment variable tells
 * ChildRun that it is the second process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "physics_fixture.h"

namespace rr::test {
namespace {

constexpr const char* kChildEnv = "RR_PHYSICS_TRAJECTORY_CHILD";

// Hashes every body's pose after each of 3,000 steps of a bike driven by scripted forces over a
// course with crates, a trigger and a kinematic mover.
uint64_t scriptedTrajectoryHash() {
    PhysicsScene s;
    for (int i = 0; i < 40; ++i)
        s.staticBox("Piece", {0, -0.5f + 0.1f * std::sin(float(i)), float(i) * 2}, {4, 1, 2}, Quat::euler(float(i % 3), 0, 0));
    s.staticBox("Zone", {0, 1, 20}, {4, 2, 2}).getComponent<BoxCollider>()->setIsTrigger(true);
    const int freeze = RigidbodyConstraints::FreezeRotationY | RigidbodyConstraints::FreezeRotationZ |
                       RigidbodyConstraints::FreezePositionX;
    Bike bike = buildBike(s, {0, 0.1f, 2}, freeze);
    // Order matters: the bike's parts take indices 0 to 2, so all[3] below is the first crate.
    std::vector<Rigidbody*> all{bike.body, bike.back, bike.front};
    for (int i = 0; i < 5; ++i) all.push_back(&s.body("Crate", {0.5f * float(i % 2), 2 + float(i), 10 + 3 * float(i)}, 1 + float(i)));
    // Not added to the hashed list, so it affects the hash only through the bodies it disturbs.
    Rigidbody& mover = s.body<SphereCollider>("Mover", {0, 0.5f, 30});
    mover.setIsKinematic(true);

    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float f) {
        // Hashing the bit pattern instead of the value catches differences in the last bit, and
        // even 0 against -0.
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int k = 0; k < 4; ++k) h = (h ^ ((bits >> (8 * k)) & 0xff)) * 1099511628211ull;
    };
    for (int step = 0; step < 3000; ++step) {
        float t = float(step) * 0.02f;
        bike.back->addTorque({40 * std::sin(t * 0.7f) + 20, 0, 0});
        if (step % 250 == 0) bike.body->addForce({0, 60, 0}, ForceMode::Impulse);
        if (step % 500 == 400) bike.body->setPosition({0, 1, 2});  // a respawn
        all[3]->addForce({std::cos(t), 0, 3}, ForceMode::Force);
        mover.movePosition({0, 0.5f, 30 + 5 * std::sin(t)});
        s.step();
        for (Rigidbody* rb : all) {
            Vec3 p = rb->position();
            Quat q = rb->rotation();
            for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) mix(f);
        }
    }
    return h;
}

TEST(PhysicsDeterminism, TheSameScriptGivesABitIdenticalTrajectoryInOneProcessAndAnother) {
    uint64_t first = scriptedTrajectoryHash();
    EXPECT_EQ(scriptedTrajectoryHash(), first);

    // The same run in a fresh process (its own address layout) must agree with this one.
    char exe[4096] = {};
    // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    // The child inherits the environment at popen, so the variable is set before it and removed
    // straight after, which keeps ChildRun skipped in this process.
    setenv(kChildEnv, "1", 1);
    FILE* child = popen(("'" + std::string(exe) + "' --gtest_filter=PhysicsDeterminism.ChildRun 2>&1").c_str(), "r");
    unsetenv(kChildEnv);
    ASSERT_NE(child, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, child)) out += buf;
    // A nonzero status means the child's test run failed, and its output is shown.
    ASSERT_EQ(pclose(child), 0) << out;
    auto at = out.find("trajectory ");
    ASSERT_NE(at, std::string::npos) << out;
    // 11 is the length of "trajectory " with its space; base 16 matches the %llx that ChildRun
    // prints with.
    EXPECT_EQ(std::strtoull(out.c_str() + at + 11, nullptr, 16), first);
}

// Run by the test above in a second process; skipped otherwise.
TEST(PhysicsDeterminism, ChildRun) {
    if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs only as the second process of the determinism test";
    std::printf("trajectory %llx\n", static_cast<unsigned long long>(scriptedTrajectoryHash()));
}

}  // namespace
}  // namespace rr::test
