#pragma once
// Small scenes for the physics tests: a runtime stepped one physics step per frame.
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
    PhysicsWorld& world = PhysicsWorld::of(rt);

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) rt.frame(Time::kFixedDeltaTime);
    }
    GameObject& object(const std::string& name, Vec3 pos, Quat rot = {}) {
        GameObject& go = rt.createObject(name);
        go.transform().setPositionAndRotation(pos, rot);
        return go;
    }
    GameObject& staticBox(const std::string& name, Vec3 pos, Vec3 size, Quat rot = {}) {
        GameObject& go = object(name, pos, rot);
        go.addComponent<BoxCollider>().size = size;
        return go;
    }
    template <class C = BoxCollider>
    Rigidbody& body(const std::string& name, Vec3 pos, float mass = 1, Quat rot = {}) {
        GameObject& go = object(name, pos, rot);
        go.addComponent<C>();
        Rigidbody& rb = go.addComponent<Rigidbody>();
        rb.setMass(mass);
        return rb;
    }
};

}  // namespace rr::test
