#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"

class btDiscreteDynamicsWorld;
class btCollisionShape;
class btPersistentManifold;

namespace rr {

/// The runtime's physics: one Bullet world stepped once per physics step with exactly that step (no
/// sub-steps, no interpolation), so equal inputs give equal trajectories. After each step it writes
/// the dynamic bodies' transforms and delivers trigger and contact enter/exit callbacks, exits before
/// enters, each group in the order the colliders were first added to the world.
class PhysicsWorld : public RuntimeService {
public:
    explicit PhysicsWorld(Runtime& rt);
    ~PhysicsWorld() override;
    static PhysicsWorld& of(Runtime& rt) { return rt.service<PhysicsWorld>(); }

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g) { gravity_ = g; }

    /// Whether a non-trigger collider on a layer of `layerMask` overlaps the sphere.
    bool checkSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers);
    /// The nearest collider on the layers of `layerMask` that the ray meets within `maxDistance`.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                 QueryTriggers triggers = QueryTriggers::Ignore);
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f, uint32_t layerMask = kAllLayers) {
        RaycastHit h;
        return raycast(origin, direction, maxDistance, layerMask, h);
    }

    /// Colliders on these two layers pass through each other and raise no callbacks.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool layersCollide(int a, int b) const;

    size_t bodyCount() const { return bodies_.size(); }
    size_t staticCount() const { return statics_.size(); }
    size_t sharedShapeCount() const { return shapes_.size(); }
    btDiscreteDynamicsWorld& bullet() { return *world_; }

    void physicsStep(double dt) override;
    void shutdown() override { shutdown_ = true; }

    /// Enters colliders enabled since the last step or query (their fields are final by then).
    void flushPending();

    // Used by the components.
    void queueCollider(Collider& c);
    void addCollider(Collider& c);
    void reshape(Collider& c);
    void syncStatic(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    /// Re-enters a body (pair filtering depends on its kind).
    void refreshBody(Rigidbody& rb);
    btCollisionShape* sharedShape(const Collider& c, Vec3 scale);
    bool allowPair(const btCollisionObject* a, const btCollisionObject* b) const;

private:
    struct Pair {
        uint64_t key;  // serials of the two colliders, lower first
        Collider* a;
        Collider* b;
        const btPersistentManifold* manifold;  // where the pair was seen this step
        bool aIsBody0;
        uint32_t order;  // where in the manifolds it was seen, to pick the first of duplicates
        bool operator<(const Pair& o) const { return key != o.key ? key < o.key : order < o.order; }
    };
    // Contact points of a new pair, copied out of Bullet before any callback runs (a callback may
    // change the world and free the manifold). Normals point toward `a`.
    struct Contacts {
        std::array<Vec3, Collision::kMaxContacts> onA, onB, normal;
        std::array<float, Collision::kMaxContacts> separation;
        int count = 0;
    };
    struct Event {
        Pair pair;
        bool enter;
        Contacts contacts;
    };

    void reservePairs(int pairs);
    void placeStatic(Collider& c);
    void unregister(Collider& c);  // out of Bullet, pairs kept
    void dropStatic(Collider& c);
    static int groupOf(const Rigidbody& rb);
    void syncBeforeStep(float dt);
    void syncAfterStep();
    void collectPairs();
    void deliver(const Pair& p, bool enter, const Contacts* contacts);
    void deliverTo(GameObject& go, Collider& self, Collider& other, bool selfIsA, bool enter, const Contacts* contacts);
    static void copyContacts(const Pair& p, Contacts& out);
    void dropPairsOf(Collider& c);
    Collider* colliderAt(const btCollisionObject* o, int childIndex) const;
    bool sphereHitsObject(const btCollisionObject* o, Vec3 center, float radius, uint32_t mask) const;

    Runtime& rt_;
    Vec3 gravity_{0, -9.81f, 0};
    bool shutdown_ = false;

    struct BulletParts;
    std::unique_ptr<BulletParts> bt_;
    btDiscreteDynamicsWorld* world_ = nullptr;

    std::vector<Rigidbody*> bodies_;   // in the order they entered the world
    struct Write {
        int depth;
        uint64_t order;
        Rigidbody* body;
    };
    std::vector<Write> writes_;
    uint64_t nextBodyOrder_ = 0;
    std::vector<Collider*> statics_;
    std::vector<Collider*> pending_;
    std::vector<Collider*> movingStatics_;  // static colliders that follow their transform
    std::vector<Joint*> joints_;
    std::map<ShapeKey, std::unique_ptr<btCollisionShape>> shapes_;
    std::array<uint32_t, kLayerCount> layerMatrix_{};  // bit b of [a]: layers a and b collide
    uint32_t nextSerial_ = 0;
    static constexpr int kStaticSettleSteps = 4;
    int staticsSettling_ = 0;
    static constexpr int kRebalanceAfter = 64;
    int staticsAdded_ = 0;

    std::vector<Pair> current_, scratch_;
    std::vector<Event> events_;
    std::vector<Pair> dropped_;
};

}  // namespace rr
