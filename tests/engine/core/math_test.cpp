#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace rr {
namespace {

void expectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Euler, ReportedAsThePhoneEngineDoes) {
    struct Case {
        Vec3 in, reported;
    };
    // Pitch always comes back within 0..90 or 270..360; past the vertical, yaw and roll flip instead.
    for (Case c : {Case{{30, 0, 0}, {30, 0, 0}},
                   Case{{-30, 0, 0}, {330, 0, 0}},
                   Case{{100, 0, 0}, {80, 180, 180}},
                   Case{{200, 0, 0}, {340, 180, 180}},
                   Case{{10, 20, 30}, {10, 20, 30}},
                   Case{{0, -90, 0}, {0, 270, 0}},
                   Case{{0, 0, 370}, {0, 0, 10}}}) {
        Vec3 e = Quat::euler(c.in).eulerAngles();
        expectVec(e, c.reported, 1e-2f);
        EXPECT_TRUE((e.x >= 0 && e.x <= 90.01f) || (e.x >= 269.99f && e.x < 360)) << e.x;
        // Round trip gives the same rotation.
        EXPECT_LT(angle(Quat::euler(e), Quat::euler(c.in)), 0.05f);
    }
}

TEST(Rotation, FollowsTheGameAxes) {
    expectVec(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3::down());  // positive pitch is nose down
    expectVec(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
    expectVec(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up());
    Quat look = Quat::lookRotation({1, 0, 1});
    expectVec(look * Vec3::forward(), Vec3{1, 0, 1}.normalized());
    expectVec(look * Vec3::up(), Vec3::up());
}

TEST(Transform, WorldAndLocalThroughParents) {
    Runtime rt;
    auto& parent = rt.createObject("Bike");
    auto& child = rt.createObject("Seat", &parent.transform());
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    child.transform().setLocalPosition({0, 1, 1});
    expectVec(child.transform().position(), {12, 2, 0});
    expectVec(child.transform().forward(), Vec3::right());
    expectVec(child.transform().inverseTransformPoint(child.transform().position()), {0, 0, 0});

    child.transform().setPosition({0, 0, 0});
    expectVec(child.transform().position(), {0, 0, 0});

    // Reparenting keeps the world pose unless told otherwise.
    auto& other = rt.createObject("Stand");
    other.transform().setPosition({0, 5, 0});
    child.transform().setParent(&other.transform());
    expectVec(child.transform().position(), {0, 0, 0});
    expectVec(child.transform().forward(), Vec3::right());
    child.transform().setParent(nullptr, false);
    expectVec(child.transform().position(), child.transform().localPosition());

    Transform& t = rt.createObject("Camera").transform();
    t.setPosition({0, 0, -10});
    t.lookAt(Vec3{10, 0, -10});
    expectVec(t.forward(), Vec3::right());
    t.translate({0, 0, 1});
    expectVec(t.position(), {1, 0, -10});
    t.rotate({0, 90, 0}, Space::World);
    expectVec(t.forward(), Vec3::back());
}

// World poses are kept between reads; every way an ancestor can change must reach the grandchild,
// including changes above a middle object whose own pose was never read, and re-parenting of a root
// whose children were read while it had no parent.
TEST(Transform, WorldPoseFollowsEveryChangeAboveIt) {
    Runtime rt;
    auto& root = rt.createObject("Root");
    auto& mid = rt.createObject("Mid", &root.transform());
    auto& leaf = rt.createObject("Leaf", &mid.transform());
    mid.transform().setLocalPosition({0, 1, 0});
    leaf.transform().setLocalPosition({0, 0, 1});
    expectVec(leaf.transform().position(), {0, 1, 1});
    uint64_t v = leaf.transform().version();

    root.transform().setLocalPosition({5, 0, 0});
    expectVec(leaf.transform().position(), {5, 1, 1});
    EXPECT_NE(leaf.transform().version(), v);

    // Two changes above it in a row, with nothing read in between.
    root.transform().setLocalScale({2, 2, 2});
    root.transform().setLocalEulerAngles({0, 90, 0});
    expectVec(leaf.transform().position(), {7, 2, 0});
    expectVec(leaf.transform().lossyScale(), {2, 2, 2});

    // A change of the middle object after only the leaf was read.
    mid.transform().setLocalPosition({0, 0, 0});
    expectVec(leaf.transform().position(), {7, 0, 0});

    // A root with read children gains a parent, keeping or not keeping its world pose.
    auto& stand = rt.createObject("Stand");
    stand.transform().setPosition({0, 10, 0});
    root.transform().setParent(&stand.transform(), false);
    expectVec(leaf.transform().position(), {7, 10, 0});
    stand.transform().setPosition({0, 20, 0});
    expectVec(leaf.transform().position(), {7, 20, 0});
    v = leaf.transform().version();
    root.transform().setParent(nullptr, true);
    expectVec(leaf.transform().position(), {7, 20, 0});
    stand.transform().setPosition({0, 0, 0});
    expectVec(leaf.transform().position(), {7, 20, 0});
    EXPECT_NE(leaf.transform().version(), v);
}

TEST(Activation, FollowsTheHierarchy) {
    Runtime rt;
    auto& root = rt.createObject("Canvas");
    auto& panel = rt.createObject("Panel", &root.transform());
    auto& button = rt.createObject("Button", &panel.transform());
    panel.setActive(false);
    EXPECT_TRUE(button.activeSelf());
    EXPECT_FALSE(button.activeInHierarchy());
    root.setActive(false);
    panel.setActive(true);
    EXPECT_FALSE(button.activeInHierarchy());
    root.setActive(true);
    EXPECT_TRUE(button.activeInHierarchy());
}

}  // namespace
}  // namespace rr
