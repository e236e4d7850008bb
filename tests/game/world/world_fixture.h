#pragma once
// Small scenes for the course-prop and camera tests: a headless runtime at 50 frames per second, so
// one frame is one physics step.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace rr::game::test {

struct WorldScene : ::testing::Test {
    Runtime rt;
    HeadlessHost host{rt, Time::kFixedDeltaTime};

    GameObject& object(const std::string& name, Vec3 pos = {}, Transform* parent = nullptr) {
        GameObject& go = rt.createObject(name, parent);
        go.transform().setPosition(pos);
        return go;
    }
    /// A collider of the rider's bike as the props see it: an object with a tag.
    Collider& rider(const std::string& tag, const std::string& name = "Rider") {
        GameObject& go = object(name, {0, -500, 0});
        go.tag = tag;
        return go.addComponent<SphereCollider>();
    }
    void seconds(double s) { host.seconds(s); }
};

inline void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace rr::game::test
