#pragma once
// Small helpers the scene builders share to put shapes and particle effects in the world.
#include <string>

#include "engine/core/runtime.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"

namespace rr::game::build {

/// A primitive shape drawn with `material`, placed in its parent's space (the scene root's without one).
GameObject& shape(Runtime& rt, const std::string& name, PrimitiveType type, const MaterialRef& material, Vec3 pos,
                  Vec3 scale, Vec3 euler = {}, Transform* parent = nullptr);

/// How a jet of flame looks: how many particles a second, how long they live, how fast they leave, their
/// size at birth and at death (as a multiplier), and the cone they leave in.
struct FlameJet {
    float rate = 0;
    float lifetime = 1;
    float speed = 5;
    float size = 1;
    float endSize = 1;
    float cone = 25;
};
/// Flames leaving along `go`'s forward axis, hot yellow at birth and fading out in red.
ParticleSystem& flameJet(GameObject& go, const FlameJet& look);

/// A burst: `count` particles at once at the start of a cycle of `duration` seconds, and none between;
/// once, or again every cycle with `repeat`.
struct Burst {
    int count = 10;
    float duration = 1;
    float lifetime = 1;
    float speed = 5;
    float size = 1;
    float cone = 25;
    float gravity = 0;
    bool repeat = false;
};
ParticleSystem& burst(GameObject& go, const Burst& look);

}  // namespace rr::game::build
