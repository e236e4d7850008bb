/*
 * Builds objects, bodies and a simple bike in a fresh runtime, and logs the physics callbacks an
 * object gets. A test makes a PhysicsScene, places objects with its helpers, calls step, then
 * reads poses or a Recorder's log. The references the helpers return belong to the scene's
 * runtime, so they must not outlive the scene.
 */
#pragma once
// Small scenes for the physics tests: a runtime stepped one physics step per frame.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"

namespace rr::test {

/// Writes every physics callback its object receives, as "<kind> <other object name>".
class Recorder : public Component {
    RR_COMPONENT(Recorder)
public:
    std::vector<std::string> events;
    // Filled on enter only, so its indices do not line up with events.
    std::vector<Collision> collisions;
    void onTriggerEnter(Collider& o) override { events.push_back("trigger+ " + o.gameObject().name); }
    void onTriggerExit(Collider& o) override { events.push_back("trigger- " + o.gameObject().name); }
    void onCollisionEnter(const Collision& c) override {
        events.push_back("contact+ " + c.gameObject->name);
        collisions.push_back(c);
    }
    void onCollisionExit(const Collision& c) override { events.push_back("contact- " + c.gameObject->name); }
    int count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
};

struct PhysicsScene {
    Runtime rt;
    // Built from rt, so it must stay declared after it: members are initialised in declaration
    // order.
    PhysicsWorld& world = PhysicsWorld::of(rt);

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) rt.frame(Time::kFixedDeltaTime);
    }
    GameObject& object(const std::string& name, Vec3 pos, Quat rot = {}) {
        GameObject& go = rt.createObject(name);
        go.transform().setPositionAndRotation(pos, rot);
        return go;
    }
    // Has no Rigidbody, which is what makes the box static.
    GameObject& staticBox(const std::string& name, Vec3 pos, Vec3 size, Quat rot = {}) {
        GameObject& go = object(name, pos, rot);
        go.addComponent<BoxCollider>().size = size;
        return go;
    }
    // The collider type is a template argument, with a box as default. The returned Rigidbody
    // leads back to its object and collider.
    template <class C = BoxCollider>
    Rigidbody& body(const std::string& name, Vec3 pos, float mass = 1, Quat rot = {}) {
        GameObject& go = object(name, pos, rot);
        go.addComponent<C>();
        Rigidbody& rb = go.addComponent<Rigidbody>();
        rb.setMass(mass);
        return rb;
    }
};

struct Bike {
    Rigidbody* body;
    Rigidbody* back;
    Rigidbody* front;
};

// A body with two wheels on hinges about x, along +z, resting on whatever lies below `at`.
inline Bike buildBike(PhysicsScene& s, Vec3 at, int freeze) {
    Bike b{};
    b.body = &s.body("Body", at + Vec3{0, 0.6f, 0}, 10);
    b.body->gameObject().getComponent<BoxCollider>()->size = {0.3f, 0.3f, 1.2f};
    // The back wheel comes first, at z -0.6, and the front at +0.6, giving a wheelbase of 1.2.
    for (float z : {-0.6f, 0.6f}) {
        // The centre sits one wheel radius, 0.35, above `at`, so the wheel's lowest point starts
        // level with it.
        GameObject& w = s.object(z < 0 ? "BackWheel" : "FrontWheel", at + Vec3{0, 0.35f, z});
        auto& cyl = w.addComponent<CylinderCollider>();
        cyl.radius = 0.35f;
        cyl.height = 0.15f;
        // Lays the cylinder along x, the same axis as the hinge, so that the wheel can roll along
        // z.
        cyl.direction = 0;
        Rigidbody& rb = w.addComponent<Rigidbody>();
        rb.setMass(2);
        // Wheels and body get the same constraints; a frozen axis would otherwise hold just part
        // of the bike.
        rb.setConstraints(freeze);
        auto& hinge = w.addComponent<HingeJoint>();
        hinge.axis = {1, 0, 0};
        hinge.connectedBody = b.body;
        (z < 0 ? b.back : b.front) = &rb;
    }
    b.body->setConstraints(freeze);
    return b;
}

}  // namespace rr::test
