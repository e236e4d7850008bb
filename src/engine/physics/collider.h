#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

class btCollisionObject;
class btCollisionShape;
class btTransform;

namespace rr {

class PhysicsWorld;
struct PhysicsOwner;

/// Identifies identical static shapes so that course pieces of one size share one Bullet shape.
struct ShapeKey {
    int kind = 0;
    std::array<float, 6> p{};
    const void* mesh = nullptr;
    auto operator<=>(const ShapeKey&) const = default;
};

/// A collision volume on a scene object. Without a Rigidbody above it, it is a static collider, placed
/// where its object is when it enters the world: a prop that moves sets `followsTransform` (or has a
/// kinematic Rigidbody), since watching every course piece would cost each step. On an
/// object (or a child of an object) that has a Rigidbody, it becomes part of that body. Tag and
/// layer come from the object. Physics callbacks go to every component of the collider's object
/// (and of its body's object), enabled or not, as long as the component is alive.
class Collider : public Component {
    RR_COMPONENT(Collider)
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    /// Switching re-enters the collider into the world; its current pairs see an exit.
    void setIsTrigger(bool t);
    const PhysicMaterial& material() const { return material_; }
    /// Applies to contacts that start after the change.
    void setMaterial(const PhysicMaterial& m) { material_ = m; }
    /// Offset of the volume in the object's local space; set it before the collider is enabled.
    Vec3 center;
    /// A static collider checked each step for moves of its transform; read when it enters the world.
    bool followsTransform = false;

    /// The body this collider belongs to, null for a static collider.
    Rigidbody* attachedRigidbody() const { return owner_; }
    /// Whether the collider is in the physics world now. An enabled collider enters it at the next
    /// physics step or query, so fields set right after adding it still count.
    bool inWorld() const { return registered_; }
    /// Rebuilds the volume after its size fields changed on a live collider; contacts carry on.
    void refreshShape();
    /// Moves a static collider to where its object is now.
    void syncTransform();

    // Used by the world and bodies.
    virtual ShapeKey shapeKey(Vec3 scale) const = 0;
    virtual std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forStaticBody) const = 0;
    /// Rough volume at unit scale times `scale`, to share mass among a body's colliders.
    virtual float volume(Vec3 scale) const = 0;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    bool isTrigger_ = false;
    PhysicMaterial material_;

    // World bookkeeping.
    bool registered_ = false;
    bool pending_ = false;
    uint32_t serial_ = 0;                        // creation order in the world: the event order
    Rigidbody* owner_ = nullptr;                 // the body it is part of
    std::unique_ptr<PhysicsOwner> info_;         // user pointer of `object_`
    std::unique_ptr<btCollisionObject> object_;  // static collider or a trigger that follows a body
    std::unique_ptr<btCollisionShape> ownShape_; // shapes of body parts are not shared
    btCollisionShape* shape_ = nullptr;
    int childIndex_ = -1;                        // slot in the body's compound shape
    size_t staticIndex_ = 0;                     // slot in the world's static list
    std::unique_ptr<btTransform> poseInBody_;    // relative to the body object, unscaled
    uint64_t versionSeen_ = 0;
};

class BoxCollider : public Collider {
    RR_COMPONENT(BoxCollider)
public:
    Vec3 size{1, 1, 1};
    ShapeKey shapeKey(Vec3 scale) const override;
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forStaticBody) const override;
    float volume(Vec3 scale) const override;
};

class SphereCollider : public Collider {
    RR_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    ShapeKey shapeKey(Vec3 scale) const override;
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forStaticBody) const override;
    float volume(Vec3 scale) const override;
};

/// A capsule along local x, y or z (`direction` 0, 1, 2); `height` includes both caps.
class CapsuleCollider : public Collider {
    RR_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;
    ShapeKey shapeKey(Vec3 scale) const override;
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forStaticBody) const override;
    float volume(Vec3 scale) const override;
};

/// A cylinder along local x, y or z (`direction` 0, 1, 2): wheels without rounded rims.
class CylinderCollider : public Collider {
    RR_COMPONENT(CylinderCollider)
public:
    float radius = 0.5f;
    float height = 1.f;
    int direction = 1;
    ShapeKey shapeKey(Vec3 scale) const override;
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forStaticBody) const override;
    float volume(Vec3 scale) const override;
};

/// Triangles in the object's local space; share one instance between identical pieces.
struct CollisionMesh {
    std::vector<Vec3> vertices;
    std::vector<int> indices;  // three per triangle
};

/// A convex hull of the mesh's vertices, or (static colliders only) the triangle mesh itself. A
/// triangle mesh on a body is turned into its hull, with a warning, since moving triangle soups do
/// not collide reliably.
class MeshCollider : public Collider {
    RR_COMPONENT(MeshCollider)
public:
    std::shared_ptr<const CollisionMesh> mesh;
    bool convex = false;
    ShapeKey shapeKey(Vec3 scale) const override;
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forStaticBody) const override;
    float volume(Vec3 scale) const override;
};

}  // namespace rr
