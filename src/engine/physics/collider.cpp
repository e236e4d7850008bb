/*
 * Turns collider components into Bullet shapes and tells the physics world when they come, go or
 * change. Enabling only queues a collider; the later calls act on the world once registered_ is
 * set. Each shape class answers three questions for a given scale: a key under which equal shapes
 * can be shared, the Bullet shape itself, and a volume for sharing out mass. The three must treat
 * scale and direction alike, or a shared shape would not fit its key.
 */
#include "engine/physics/collider.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_world.h"

namespace rr {

// When the two modes differ, the one with the larger enum value decides, so the order of the
// enumerators is part of the behaviour. Swapping the two sides gives the same result. With both on
// Average, 0.4 and 0.8 give 0.6.
float combineMaterialValue(float a, PhysicMaterialCombine ca, float b, PhysicMaterialCombine cb) {
    switch (std::max(ca, cb)) {
        case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    return a;
}

namespace {
Vec3 absScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }
float maxOf(Vec3 s) { return std::max({s.x, s.y, s.z}); }
// The largest scale across the axis and the one along it, for round shapes along `direction`.
void radialAndAxial(Vec3 s, int direction, float& radial, float& axial) {
    // For scale (1, -2, 3) and direction 1 the axial scale is 2 and the radial one max(3, 1) = 3.
    // A direction outside 0..2 is clamped, so 5 counts as z.
    s = absScale(s);
    int d = std::clamp(direction, 0, 2);
    axial = s[d];
    radial = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
}

// Values start at 1, so no real shape shares the kind 0 of a default ShapeKey.
enum ShapeKind { kBox = 1, kSphere, kCapsule, kCylinder, kHull, kTriangles };

// A triangle mesh shape that keeps its vertex arrays (and the mesh they point into) alive.
class OwningTriangleMeshShape : public btBvhTriangleMeshShape {
public:
    // The base class gets the raw pointer before arrays is moved into the member, as bases are
    // initialised first. The last argument puts off building the tree, which make does once the
    // shape exists.
    OwningTriangleMeshShape(std::unique_ptr<btTriangleIndexVertexArray> arrays, std::shared_ptr<const CollisionMesh> mesh)
        : btBvhTriangleMeshShape(arrays.get(), true, false), arrays_(std::move(arrays)), mesh_(std::move(mesh)) {}
    static std::unique_ptr<btCollisionShape> make(std::shared_ptr<const CollisionMesh> mesh, Vec3 scale) {
        // Bullet reads the mesh's own vectors in place, with a stride of one Vec3 per vertex, so
        // they must not change while the shape lives. Indices left over after the last full
        // triangle are ignored. The casts only satisfy Bullet's non-const parameters.
        auto arrays = std::make_unique<btTriangleIndexVertexArray>(
            int(mesh->indices.size() / 3), const_cast<int*>(mesh->indices.data()), int(3 * sizeof(int)),
            int(mesh->vertices.size()), const_cast<float*>(&mesh->vertices.data()->x), int(sizeof(Vec3)));
        // The scale has to be set before buildOptimizedBvh, since the tree's bounds are computed
        // from scaled vertices.
        arrays->setScaling(toBt(scale));
        auto shape = std::make_unique<OwningTriangleMeshShape>(std::move(arrays), std::move(mesh));
        shape->buildOptimizedBvh();
        return shape;
    }

private:
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
    std::shared_ptr<const CollisionMesh> mesh_;
};
}  // namespace

// ---------------------------------------------------------------- Collider

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::onEnable() { PhysicsWorld::of(runtime()).queueCollider(*this); }

void Collider::syncTransform() {
    if (registered_) PhysicsWorld::of(runtime()).syncStatic(*this);
}

void Collider::refreshShape() {
    if (registered_) PhysicsWorld::of(runtime()).reshape(*this);
}
void Collider::onDisable() {
    // The world may already be gone here, for instance during teardown; then there is nothing to
    // leave.
    if (auto* w = runtime().findService<PhysicsWorld>()) w->removeCollider(*this);
}

void Collider::setIsTrigger(bool t) {
    if (t == isTrigger_) return;
    // Outside the world the flag is simply stored and read on entry.
    if (!registered_) {
        isTrigger_ = t;
        return;
    }
    // Pairs are filtered by kind when they form, so the collider enters afresh.
    auto& w = PhysicsWorld::of(runtime());
    w.removeCollider(*this);
    // The flag changes between the two calls, so removal still sees the kind under which the
    // collider was added.
    isTrigger_ = t;
    w.addCollider(*this);
}

// isTrigger is exposed through its getter, because writing the member directly would skip the
// re-entry done by setIsTrigger. The attached body is reported by name, as empty text for a static
// collider.
RR_DESCRIBE(Collider, Component) {
    d.get("isTrigger", [](const Collider& c) { return c.isTrigger(); });
    d.field("center", &Collider::center);
    d.field("followsTransform", &Collider::followsTransform);
    d.get("friction", [](const Collider& c) { return c.material().dynamicFriction; });
    d.get("bounciness", [](const Collider& c) { return c.material().bounciness; });
    d.get("attachedRigidbody",
          [](const Collider& c) { return c.attachedRigidbody() ? c.attachedRigidbody()->gameObject().name : std::string(); });
}

// ---------------------------------------------------------------- shapes

ShapeKey BoxCollider::shapeKey(Vec3 s) const {
    s = absScale(s);
    // The key holds the final dimensions, so size 2 at scale 1 equals size 1 at scale 2, and
    // mirrored boxes share a shape too.
    return {kBox, {size.x * s.x, size.y * s.y, size.z * s.z}, nullptr};
}
std::unique_ptr<btCollisionShape> BoxCollider::makeShape(Vec3 s, bool) const {
    s = absScale(s);
    // Bullet takes half extents: a size of (2, 1, 4) at unit scale becomes (1, 0.5, 2).
    return std::make_unique<btBoxShape>(toBt(scale(size, s) * 0.5f));
}
float BoxCollider::volume(Vec3 s) const {
    Vec3 e = scale(size, absScale(s));
    return e.x * e.y * e.z;
}
RR_DESCRIBE(BoxCollider, Collider) { d.field("size", &BoxCollider::size); }

// A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 2, 3) becomes
// 1.5.
ShapeKey SphereCollider::shapeKey(Vec3 s) const { return {kSphere, {radius * maxOf(absScale(s))}, nullptr}; }
std::unique_ptr<btCollisionShape> SphereCollider::makeShape(Vec3 s, bool) const {
    return std::make_unique<btSphereShape>(radius * maxOf(absScale(s)));
}
float SphereCollider::volume(Vec3 s) const {
    float r = radius * maxOf(absScale(s));
    return 4.f / 3.f * kPi * r * r * r;
}
RR_DESCRIBE(SphereCollider, Collider) { d.field("radius", &SphereCollider::radius); }

ShapeKey CapsuleCollider::shapeKey(Vec3 s) const {
    float ra, ax;
    radialAndAxial(s, direction, ra, ax);
    // The clamped direction is part of the key, since equal sizes along different axes need
    // different Bullet classes.
    return {kCapsule, {radius * ra, height * ax, float(std::clamp(direction, 0, 2))}, nullptr};
}
std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(Vec3 s, bool) const {
    float ra, ax;
    radialAndAxial(s, direction, ra, ax);
    float r = radius * ra;
    // Bullet wants only the length between the cap centres. Height 2 with radius 0.5 leaves 1; a
    // height below twice the radius gives 0, which is a sphere.
    float straight = std::max(0.f, height * ax - 2.f * r);  // the caps are part of the height
    switch (std::clamp(direction, 0, 2)) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, straight);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, straight);
        default: return std::make_unique<btCapsuleShape>(r, straight);
    }
}
float CapsuleCollider::volume(Vec3 s) const {
    float ra, ax;
    radialAndAxial(s, direction, ra, ax);
    // Same clamping as in makeShape, so the volume matches the shape built: cylinder part plus the
    // two caps as one sphere.
    float r = radius * ra, straight = std::max(0.f, height * ax - 2.f * r);
    return kPi * r * r * straight + 4.f / 3.f * kPi * r * r * r;
}
RR_DESCRIBE(CapsuleCollider, Collider) {
    d.field("radius", &CapsuleCollider::radius);
    d.field("height", &CapsuleCollider::height);
    d.field("direction", &CapsuleCollider::direction);
}

ShapeKey CylinderCollider::shapeKey(Vec3 s) const {
    float ra, ax;
    radialAndAxial(s, direction, ra, ax);
    return {kCylinder, {radius * ra, height * ax, float(std::clamp(direction, 0, 2))}, nullptr};
}
std::unique_ptr<btCollisionShape> CylinderCollider::makeShape(Vec3 s, bool) const {
    float ra, ax;
    radialAndAxial(s, direction, ra, ax);
    // Bullet's cylinders take half extents, with the half height in the slot of the chosen axis.
    float r = radius * ra, h = height * ax * 0.5f;
    switch (std::clamp(direction, 0, 2)) {
        case 0: return std::make_unique<btCylinderShapeX>(btVector3(h, r, r));
        case 2: return std::make_unique<btCylinderShapeZ>(btVector3(r, r, h));
        default: return std::make_unique<btCylinderShape>(btVector3(r, h, r));
    }
}
float CylinderCollider::volume(Vec3 s) const {
    float ra, ax;
    radialAndAxial(s, direction, ra, ax);
    return kPi * radius * ra * radius * ra * height * ax;
}
RR_DESCRIBE(CylinderCollider, Collider) {
    d.field("radius", &CylinderCollider::radius);
    d.field("height", &CylinderCollider::height);
    d.field("direction", &CylinderCollider::direction);
}

ShapeKey MeshCollider::shapeKey(Vec3 s) const {
    // The scale keeps its sign here, because mirroring a mesh changes its form. Meshes are
    // compared by address, so two equal copies do not count as the same shape.
    return {convex ? kHull : kTriangles, {s.x, s.y, s.z}, mesh.get()};
}
std::unique_ptr<btCollisionShape> MeshCollider::makeShape(Vec3 s, bool forStaticBody) const {
    // Without vertices the caller still gets a valid shape, one that touches nothing.
    if (!mesh || mesh->vertices.empty()) return std::make_unique<btEmptyShape>();
    if (!convex && forStaticBody && mesh->indices.size() >= 3) return OwningTriangleMeshShape::make(mesh, s);
    if (!convex)
        runtime().log().warning(gameObject().path() + ": a triangle mesh on a body collides as its convex hull");
    // The hull copies the points, so unlike the triangle shape it need not keep the mesh alive.
    auto hull = std::make_unique<btConvexHullShape>(&mesh->vertices.data()->x, int(mesh->vertices.size()), int(sizeof(Vec3)));
    hull->setLocalScaling(toBt(s));
    // Bullet adds the margin around the hull, so a small one keeps contacts close to the visible
    // surface.
    hull->setMargin(0.01f);
    hull->optimizeConvexHull();
    return hull;
}
float MeshCollider::volume(Vec3 s) const {
    // This check also guards the read of vertex 0, which seeds the bounds.
    if (!mesh || mesh->vertices.empty()) return 0;
    Vec3 lo = mesh->vertices[0], hi = lo;
    for (const Vec3& v : mesh->vertices)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
        }
    // The bounding box stands in for the true volume, so a hollow or slanted mesh counts for more
    // than it fills. Bounds from (-1, 0, 0) to (1, 1, 2) give 4 at unit scale.
    Vec3 e = scale(hi - lo, absScale(s));
    return e.x * e.y * e.z;
}
RR_DESCRIBE(MeshCollider, Collider) { d.field("convex", &MeshCollider::convex); }

}  // namespace rr
