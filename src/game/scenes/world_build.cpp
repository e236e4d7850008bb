/*
 * Creates mesh objects and sets up particle systems from small structs of settings. One helper
 * makes a new object, while the two particle helpers add a component to an object the caller
 * already has and return it, so fields they leave alone can still be set.
 */
#include "game/scenes/world_build.h"

#include "engine/render/mesh_renderer.h"

namespace rr::game::build {

GameObject& shape(Runtime& rt, const std::string& name, PrimitiveType type, const MaterialRef& material, Vec3 pos,
                  Vec3 scale, Vec3 euler, Transform* parent) {
    GameObject& go = rt.createObject(name, parent);
    go.transform().setLocalPosition(pos);
    go.transform().setLocalEulerAngles(euler);
    go.transform().setLocalScale(scale);
    go.addComponent<MeshRenderer>(Mesh::primitiveMesh(type), material);
    return go;
}

ParticleSystem& flameJet(GameObject& go, const FlameJet& look) {
    auto& ps = go.addComponent<ParticleSystem>();
    ps.texture = "flame";
    ps.emissionRate = look.rate;
    ps.startLifetime = look.lifetime;
    ps.startSpeed = look.speed;
    ps.startSize = look.size;
    ps.endSize = look.endSize;
    ps.coneAngle = look.cone;
    ps.startColor = {1, 0.75f, 0.3f, 1};
    ps.endColor = {1, 0.2f, 0.05f, 0};
    return ps;
}

ParticleSystem& burst(GameObject& go, const Burst& look) {
    auto& ps = go.addComponent<ParticleSystem>();
    ps.looping = look.repeat;
    ps.duration = look.duration;
    // A rate of zero turns off the steady stream, leaving the burst list as the only source. Its
    // entry pairs a time in the cycle with a number, so a count of 10 emits ten particles at
    // second 0.
    ps.emissionRate = 0;
    ps.bursts = {{0, look.count}};
    ps.startLifetime = look.lifetime;
    ps.startSpeed = look.speed;
    ps.startSize = look.size;
    ps.coneAngle = look.cone;
    ps.gravityModifier = look.gravity;
    return ps;
}

}  // namespace rr::game::build
