#pragma once
// Plain values shared by the physics components and the world: force modes, freeze flags, layer
// masks, materials and what a contact reports.
#include <array>
#include <cstdint>

#include "engine/core/math.h"

namespace rr {

class Collider;
class GameObject;
class Rigidbody;

/// How addForce and addTorque change a body: Force and Acceleration act over one physics step,
/// Impulse and VelocityChange at once; Acceleration and VelocityChange ignore mass (and inertia).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Freeze flags of a body, in world axes; the values are the ones scene data uses.
struct RigidbodyConstraints {
    enum : int {
        None = 0,
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezePosition = 14,
        FreezeRotation = 112,
        FreezeAll = 126,
    };
};

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t layerBit(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }

/// How two materials' values meet; when the two colliders disagree the later entry wins.
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicMaterial {
    float dynamicFriction = 0.6f;
    float bounciness = 0.f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

float combineMaterialValue(float a, PhysicMaterialCombine ca, float b, PhysicMaterialCombine cb);

struct ContactPoint {
    Vec3 point;
    Vec3 normal;  // points away from the other collider, toward the one receiving the callback
    float separation = 0;
};

/// What onCollisionEnter/Exit receive. The pointers stay valid for the duration of the callback.
struct Collision {
    static constexpr int kMaxContacts = 4;
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // its object
    Rigidbody* rigidbody = nullptr;    // its body, null for a static collider
    Vec3 relativeVelocity;             // this side's velocity minus the other's, before the step
    std::array<ContactPoint, kMaxContacts> contacts{};
    int contactCount = 0;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

/// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

}  // namespace rr
