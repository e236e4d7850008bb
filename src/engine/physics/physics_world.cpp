#include "engine/physics/physics_world.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/physics/bullet_glue.h"

namespace rr {

namespace {

// A contact point further apart than this does not count as touching (Bullet keeps points a little
// beyond contact so that resting bodies do not flicker).
constexpr float kTouchDistance = 0.01f;

Collider* colliderOf(const btCollisionObject* o, int childIndex) {
    PhysicsOwner* info = ownerOf(o);
    if (!info) return nullptr;
    if (info->collider) return info->collider;
    if (!info->body) return nullptr;
    const auto& parts = info->body->colliders();
    if (parts.empty()) return nullptr;
    return childIndex >= 0 && size_t(childIndex) < parts.size() ? parts[size_t(childIndex)] : parts.front();
}

bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    Collider* c0 = colliderOf(w0->getCollisionObject(), index0);
    Collider* c1 = colliderOf(w1->getCollisionObject(), index1);
    if (c0 && c1) {
        const PhysicMaterial &m0 = c0->material(), &m1 = c1->material();
        cp.m_combinedFriction = combineMaterialValue(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine);
        cp.m_combinedRestitution = combineMaterialValue(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
    }
    return false;
}

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5).
btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    btVector3 ab = b - a, ac = c - a, ap = p - a;
    btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    btVector3 bp = p - b;
    btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    btVector3 cp = p - c;
    btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

struct SphereTriangleTest : btTriangleCallback {
    btVector3 center;
    btScalar radius2 = 0;
    bool hit = false;
    void processTriangle(btVector3* t, int, int) override {
        if (!hit && (closestOnTriangle(center, t[0], t[1], t[2]) - center).length2() < radius2) hit = true;
    }
};

bool sphereHitsShape(const btCollisionShape* shape, const btTransform& tr, const btVector3& center, btScalar radius) {
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            btScalar r = radius + static_cast<const btSphereShape*>(shape)->getRadius();
            return (tr.getOrigin() - center).length2() < r * r;
        }
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 local = tr.invXform(center);
            btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            btVector3 clamped(btClamped(local.x(), -half.x(), half.x()), btClamped(local.y(), -half.y(), half.y()),
                              btClamped(local.z(), -half.z(), half.z()));
            return (local - clamped).length2() < radius * radius;
        }
        case EMPTY_SHAPE_PROXYTYPE: return false;
        default: break;
    }
    if (shape->isConcave()) {
        SphereTriangleTest test;
        test.center = tr.invXform(center);
        test.radius2 = radius * radius;
        btVector3 r(radius, radius, radius);
        static_cast<const btConcaveShape*>(shape)->processAllTriangles(&test, test.center - r, test.center + r);
        return test.hit;
    }
    if (!shape->isConvex()) return false;
    btSphereShape sphere(radius);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&sphere, static_cast<const btConvexShape*>(shape), &simplex, &epa);
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_transformA = btTransform(btQuaternion::getIdentity(), center);
    in.m_transformB = tr;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    return out.m_hasResult && out.m_distance < 0;
}

}  // namespace

// Pairs between Bullet objects are decided once per broadphase overlap by the kinds of the two
// sides, as the game expects: static and kinematic colliders only meet through triggers.
struct PairFilter : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world->allowPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

// Our bodies never sleep, so Bullet's simulation islands (which visit every collision object, static
// course pieces included, each step) buy nothing: all contacts and joints are solved as one group.
// Bounds are refreshed where objects move (after the step, on placement), not by a sweep of the world.
class GameDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    GameDynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c) {
        bodies_.reserve(64);
        manifolds_.reserve(1024);
        constraints_.reserve(64);
    }
    void updateAabbs() override {}
    // Bullet's own version visits every collision object; only bodies can be kinematic.
    void saveKinematicState(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            if (m_nonStaticRigidBodies[i]->isKinematicObject()) m_nonStaticRigidBodies[i]->saveKinematicState(timeStep);
    }

protected:
    void calculateSimulationIslands() override {}
    void solveConstraints(btContactSolverInfo& info) override {
        bodies_.resize(0);
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) bodies_.push_back(m_nonStaticRigidBodies[i]);
        manifolds_.resize(0);
        btDispatcher* d = getDispatcher();
        for (int i = 0, n = d->getNumManifolds(); i < n; ++i) {
            btPersistentManifold* m = d->getManifoldByIndexInternal(i);
            if (m->getNumContacts() > 0 && d->needsResponse(m->getBody0(), m->getBody1())) manifolds_.push_back(m);
        }
        constraints_.resize(0);
        for (int i = 0; i < m_constraints.size(); ++i)
            if (m_constraints[i]->isEnabled()) constraints_.push_back(m_constraints[i]);
        m_constraintSolver->prepareSolve(bodies_.size(), manifolds_.size());
        if (bodies_.size() > 0)
            m_constraintSolver->solveGroup(&bodies_[0], bodies_.size(), manifolds_.size() ? &manifolds_[0] : nullptr,
                                           manifolds_.size(), constraints_.size() ? &constraints_[0] : nullptr,
                                           constraints_.size(), info, m_debugDrawer, d);
        m_constraintSolver->allSolved(info, m_debugDrawer);
    }

private:
    btAlignedObjectArray<btCollisionObject*> bodies_;
    btAlignedObjectArray<btPersistentManifold*> manifolds_;
    btAlignedObjectArray<btTypedConstraint*> constraints_;
};

// The solver's scratch pools grow to the largest step seen; start them at a size a ride needs.
class GameSolver : public btSequentialImpulseConstraintSolver {
public:
    GameSolver() {
        m_tmpSolverBodyPool.reserve(256);
        m_tmpSolverContactConstraintPool.reserve(1024);
        m_tmpSolverNonContactConstraintPool.reserve(512);
        m_tmpSolverContactFrictionConstraintPool.reserve(2048);
        m_tmpSolverContactRollingFrictionConstraintPool.reserve(256);
        m_orderTmpConstraintPool.reserve(1024);
        m_orderNonContactConstraintPool.reserve(512);
        m_orderFrictionConstraintPool.reserve(2048);
        m_tmpConstraintSizesPool.reserve(256);
    }
};

class GameDispatcher : public btCollisionDispatcher {
public:
    explicit GameDispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) { m_manifoldsPtr.reserve(1024); }
};

namespace {

// Bullet's pools of contact manifolds and pair algorithms are laid out in full when a world is made,
// 4096 of each by default: megabytes written for every session, where a course meets a few dozen
// pairs. Past the pools Bullet takes from the heap.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

// Bullet's pair cache, met in the order of its pairs' ids when the dispatcher asks for that, as
// Bullet's own cache does it, but through an index kept from step to step instead of one allocated in
// every step.
class OrderedPairCache : public btHashedOverlappingPairCache {
public:
    OrderedPairCache() {
        order_.reserve(1024);
        removals_.reserve(64);
    }
    using btHashedOverlappingPairCache::processAllOverlappingPairs;
    void processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher,
                                    const btDispatcherInfo& info) override {
        if (!info.m_deterministicOverlappingPairs) return processAllOverlappingPairs(callback, dispatcher);
        btBroadphasePairArray& pairs = getOverlappingPairArray();
        order_.clear();
        for (int i = 0; i < pairs.size(); ++i)
            order_.push_back({pairs[i].m_pProxy0 ? pairs[i].m_pProxy0->m_uniqueId : -1,
                              pairs[i].m_pProxy1 ? pairs[i].m_pProxy1->m_uniqueId : -1, i});
        // Bullet's order: by the first id, then the second, highest first.
        std::sort(order_.begin(), order_.end(), [](const Entry& a, const Entry& b) {
            return a.uid0 != b.uid0 ? a.uid0 > b.uid0 : a.uid1 > b.uid1;
        });
        removals_.clear();
        for (const Entry& e : order_) {
            btBroadphasePair& pair = pairs[e.index];
            if (callback->processOverlap(pair)) removals_.push_back({pair.m_pProxy0, pair.m_pProxy1});
        }
        for (const auto& [p0, p1] : removals_) removeOverlappingPair(p0, p1, dispatcher);
    }

private:
    struct Entry {
        int uid0, uid1, index;
    };
    std::vector<Entry> order_;
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> removals_;
};

}  // namespace

struct PhysicsWorld::BulletParts {
    btDefaultCollisionConfiguration config{poolSizes()};
    GameDispatcher dispatcher{&config};
    OrderedPairCache pairs;
    btDbvtBroadphase broadphase{&pairs};
    GameSolver solver;
    PairFilter filter;
    btAlignedObjectArray<const btDbvtNode*> stack;
    std::unique_ptr<GameDynamicsWorld> world;
};

PhysicsWorld::PhysicsWorld(Runtime& rt) : rt_(rt), bt_(std::make_unique<BulletParts>()) {
    bt_->world = std::make_unique<GameDynamicsWorld>(&bt_->dispatcher, &bt_->broadphase, &bt_->solver, &bt_->config);
    world_ = bt_->world.get();
    // Gravity and drag are applied by us before each step, in the order the game's tuning assumes.
    world_->setGravity(btVector3(0, 0, 0));
    // Static colliders keep their bounds; nothing sweeps the world for moved objects.
    world_->setForceUpdateAllAabbs(false);
    // Pairs are met in the order of their objects' ids, not in the order the pair cache happens to
    // hold them, so new contacts form in an order that its hashing and reshuffles have no say in.
    world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
    // New overlaps are found once a step, tree against tree, instead of by a query of each object's
    // own each time it is placed (the rider's limbs are placed every step).
    bt_->broadphase.m_deferedcollide = true;
    reservePairs(1024);
    bt_->filter.world = this;
    bt_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&bt_->filter);
    gContactAddedCallback = &combineMaterials;
    layerMatrix_.fill(kAllLayers);
    bt_->stack.reserve(128);
    current_.reserve(256);
    writes_.reserve(64);
    scratch_.reserve(256);
    events_.reserve(64);
}

// Bullet's pair cache grows its tables only as pairs arrive, which would allocate mid-ride the first
// time a course has more pairs than before; add and drop placeholder pairs once so it starts large.
void PhysicsWorld::reservePairs(int pairs) {
    btOverlappingPairCache* cache = bt_->broadphase.getOverlappingPairCache();
    int n = 2;
    while (n * (n - 1) / 2 < pairs) ++n;
    std::vector<btBroadphaseProxy> proxies;
    proxies.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        proxies[size_t(i)].m_uniqueId = -1 - i;
        proxies[size_t(i)].m_collisionFilterGroup = proxies[size_t(i)].m_collisionFilterMask = -1;
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) cache->addOverlappingPair(&proxies[size_t(i)], &proxies[size_t(j)]);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) cache->removeOverlappingPair(&proxies[size_t(i)], &proxies[size_t(j)], &bt_->dispatcher);
}

PhysicsWorld::~PhysicsWorld() {
    // Everything left (components outliving the world) leaves Bullet before Bullet goes.
    for (Joint* j : joints_) j->destroyConstraint();
    for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i)
        world_->removeCollisionObject(world_->getCollisionObjectArray()[i]);
}

// ---------------------------------------------------------------- layers and pair rules

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    if (ignore) {
        layerMatrix_[size_t(a)] &= ~layerBit(b);
        layerMatrix_[size_t(b)] &= ~layerBit(a);
    } else {
        layerMatrix_[size_t(a)] |= layerBit(b);
        layerMatrix_[size_t(b)] |= layerBit(a);
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return true;
    return (layerMatrix_[size_t(a)] & layerBit(b)) != 0;
}

// The broadphase group of an object says its kind: static and kinematic colliders that are not
// triggers never meet, which the pair filter sees without looking at their owners.
int PhysicsWorld::groupOf(const Rigidbody& rb) {
    return rb.kinematic_ ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
}

bool PhysicsWorld::allowPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
    // Most overlaps in a ride are between the rider's kinematic limbs.
    constexpr int kStill = btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter;
    const btBroadphaseProxy *h0 = o0->getBroadphaseHandle(), *h1 = o1->getBroadphaseHandle();
    if (h0 && h1 && (h0->m_collisionFilterGroup & kStill) && (h1->m_collisionFilterGroup & kStill)) return false;
    PhysicsOwner* i0 = ownerOf(o0);
    PhysicsOwner* i1 = ownerOf(o1);
    if (!i0 || !i1) return true;
    if (i0->body && i0->body == i1->body) return false;  // a body and its own triggers
    enum Kind { Static, Kinematic, Dynamic };
    auto kind = [](const PhysicsOwner* i) { return !i->body ? Static : (i->body->isKinematic() ? Kinematic : Dynamic); };
    Kind k0 = kind(i0), k1 = kind(i1);
    if (k0 == Static && k1 == Static) return false;
    bool t0 = i0->collider && i0->collider->isTrigger(), t1 = i1->collider && i1->collider->isTrigger();
    if (!t0 && !t1 && k0 != Dynamic && k1 != Dynamic) return false;
    int l0 = i0->collider ? i0->collider->gameObject().layer : i0->body->gameObject().layer;
    int l1 = i1->collider ? i1->collider->gameObject().layer : i1->body->gameObject().layer;
    return layersCollide(l0, l1);
}

// ---------------------------------------------------------------- shapes

btCollisionShape* PhysicsWorld::sharedShape(const Collider& c, Vec3 scale) {
    ShapeKey key = c.shapeKey(scale);
    auto it = shapes_.find(key);
    if (it != shapes_.end()) return it->second.get();
    auto shape = c.makeShape(scale, true);
    btCollisionShape* raw = shape.get();
    shapes_.emplace(key, std::move(shape));
    return raw;
}

// ---------------------------------------------------------------- colliders

void PhysicsWorld::placeStatic(Collider& c) {
    Transform& t = c.transform();
    c.object_->setWorldTransform(toBt(t.transformPoint(c.center), t.rotation()));
    c.versionSeen_ = t.version();
}

void PhysicsWorld::queueCollider(Collider& c) {
    if (c.registered_ || c.pending_) return;
    c.pending_ = true;
    pending_.push_back(&c);
}

void PhysicsWorld::flushPending() {
    if (pending_.empty()) return;
    auto batch = std::move(pending_);
    pending_.clear();
    for (Collider* c : batch) {
        if (!c || !c->pending_) continue;
        c->pending_ = false;
        addCollider(*c);
    }
}

void PhysicsWorld::reshape(Collider& c) {
    if (!c.registered_) return;
    unregister(c);
    addCollider(c);
}

void PhysicsWorld::dropStatic(Collider& c) {
    world_->removeCollisionObject(c.object_.get());
    c.object_.reset();
    Collider* last = statics_.back();
    statics_[c.staticIndex_] = last;
    last->staticIndex_ = c.staticIndex_;
    statics_.pop_back();
    movingStatics_.erase(std::remove(movingStatics_.begin(), movingStatics_.end(), &c), movingStatics_.end());
}

void PhysicsWorld::syncStatic(Collider& c) {
    if (!c.registered_ || c.owner_ || !c.object_) return;
    placeStatic(c);
    world_->updateSingleAabb(c.object_.get());
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.registered_) return;
    if (!c.serial_) c.serial_ = ++nextSerial_;
    if (!c.info_) c.info_ = std::make_unique<PhysicsOwner>();
    c.registered_ = true;
    Rigidbody* rb = c.gameObject().getComponentInParent<Rigidbody>();
    if (rb && rb->inWorld()) {
        rb->attachPart(c);
        return;
    }
    c.info_->collider = &c;
    c.info_->body = nullptr;
    c.shape_ = sharedShape(c, c.transform().lossyScale());
    c.object_ = std::make_unique<btCollisionObject>();
    c.object_->setCollisionShape(c.shape_);
    c.object_->setUserPointer(c.info_.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object_->setCollisionFlags(flags);
    placeStatic(c);
    const int group = c.isTrigger() ? btBroadphaseProxy::SensorTrigger : btBroadphaseProxy::StaticFilter;
    world_->addCollisionObject(c.object_.get(), group, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    // Sleeping static objects keep their bounds: the broadphase leaves them alone every step.
    c.object_->setActivationState(ISLAND_SLEEPING);
    c.staticIndex_ = statics_.size();
    statics_.push_back(&c);
    if (c.followsTransform) movingStatics_.push_back(&c);
    staticsSettling_ = kStaticSettleSteps;
    ++staticsAdded_;
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (c.pending_) {
        c.pending_ = false;
        std::replace(pending_.begin(), pending_.end(), &c, static_cast<Collider*>(nullptr));
    }
    if (!c.registered_) return;
    dropPairsOf(c);
    if (!c.registered_) return;  // an exit callback took it out already
    unregister(c);
}

void PhysicsWorld::unregister(Collider& c) {
    if (c.owner_) {
        c.owner_->detachPart(c);
    } else {
        dropStatic(c);
    }
    c.shape_ = nullptr;
    c.registered_ = false;
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (rb.body_) return;
    rb.compound_ = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo ci(rb.mass_, nullptr, rb.compound_.get(), toBt(rb.inertia_));
    ci.m_friction = 0.6f;
    rb.body_ = std::make_unique<btRigidBody>(ci);
    btRigidBody& b = *rb.body_;
    b.setUserPointer(rb.info_.get());
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
    b.setDamping(0, 0);
    int flags = b.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (rb.kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.setCollisionFlags(flags);
    b.setActivationState(DISABLE_DEACTIVATION);
    *rb.principal_ = btTransform::getIdentity();
    Transform& t = rb.transform();
    rb.placeBody(toBt(t.position(), t.rotation()));
    rb.versionSeen_ = t.version();

    // Colliders already in the world below this body become its parts.
    for (Collider* c : rb.gameObject().getComponentsInChildren<Collider>()) {
        if (!c->registered_ || c->gameObject().getComponentInParent<Rigidbody>() != &rb) continue;
        if (c->owner_) {
            c->owner_->detachPart(*c);
        } else {
            dropStatic(*c);
        }
        rb.attachPart(*c);
    }
    rb.refreshMass();
    rb.applyFactors();
    world_->addRigidBody(&b, groupOf(rb), btBroadphaseProxy::AllFilter);
    if (!rb.kinematic_) {
        b.setLinearVelocity(toBt(rb.pendingVelocity_) * b.getLinearFactor());
        b.setAngularVelocity(toBt(rb.pendingAngular_) * b.getAngularFactor());
    }
    rb.bodyOrder_ = ++nextBodyOrder_;
    bodies_.push_back(&rb);
    for (Joint* j : joints_) j->dirty_ = j->dirty_ || !j->built();
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    if (!rb.body_) return;
    auto joints = rb.joints_;
    for (Joint* j : joints) j->destroyConstraint();
    rb.pendingVelocity_ = fromBt(rb.body_->getLinearVelocity());
    rb.pendingAngular_ = fromBt(rb.body_->getAngularVelocity());
    // Colliders that stay in the scene fall back to static colliders; those going away with the
    // body's object are about to leave on their own.
    GameObject& go = rb.gameObject();
    bool stays = go.activeInHierarchy() && !go.destroyPending();
    auto parts = rb.parts_;
    auto triggers = rb.triggers_;
    parts.insert(parts.end(), triggers.begin(), triggers.end());
    for (Collider* c : parts) rb.detachPart(*c);
    world_->removeRigidBody(rb.body_.get());
    auto it = std::find(bodies_.begin(), bodies_.end(), &rb);
    if (it != bodies_.end()) bodies_.erase(it);
    rb.body_.reset();
    rb.compound_.reset();
    for (Collider* c : parts) {
        c->registered_ = false;
        if (stays && c->isActiveAndEnabled())
            addCollider(*c);
        else
            dropPairsOf(*c);
    }
}

void PhysicsWorld::refreshBody(Rigidbody& rb) {
    if (!rb.body_) return;
    world_->removeRigidBody(rb.body_.get());
    world_->addRigidBody(rb.body_.get(), groupOf(rb), btBroadphaseProxy::AllFilter);
    for (Collider* c : rb.triggers_) {
        world_->removeCollisionObject(c->object_.get());
        world_->addCollisionObject(c->object_.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
    }
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::addJoint(Joint& j) {
    if (j.registered_) return;
    j.registered_ = true;
    j.dirty_ = true;
    joints_.push_back(&j);  // built at the next step, once its fields and bodies are set
}

void PhysicsWorld::removeJoint(Joint& j) {
    if (!j.registered_) return;
    j.destroyConstraint();
    j.registered_ = false;
    joints_.erase(std::remove(joints_.begin(), joints_.end(), &j), joints_.end());
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::syncBeforeStep(float dt) {
    for (Rigidbody* rb : bodies_) {
        btRigidBody& b = *rb->body_;
        Transform& t = rb->transform();
        uint64_t v = t.version();
        rb->boundsFresh_ = false;
        if (v != rb->versionSeen_) {
            rb->placeBody(toBt(t.position(), t.rotation()));
            rb->versionSeen_ = v;
            rb->boundsFresh_ = rb->kinematic_;
        }
        if (rb->hasMoveTarget_) {
            btTransform target = toBt(rb->movePos_, rb->moveRot_);
            if (rb->kinematic_) {
                b.setWorldTransform(target * *rb->principal_);  // Bullet derives the velocity
                world_->updateSingleAabb(&b);
                rb->boundsFresh_ = true;
            } else
                rb->placeBody(target);
        }
        for (Collider* c : rb->parts_)
            if (&c->gameObject() != &rb->gameObject() && c->transform().version() - v != c->versionSeen_)
                rb->updatePartPose(*c);
        for (Collider* c : rb->triggers_) {
            if (&c->gameObject() != &rb->gameObject() && c->transform().version() - v != c->versionSeen_)
                rb->updatePartPose(*c);
            btTransform pose = b.getWorldTransform() * rb->principal_->inverse() * *c->poseInBody_;
            c->object_->setWorldTransform(pose);
            c->object_->setInterpolationWorldTransform(pose);
            world_->updateSingleAabb(c->object_.get());
        }
        btVector3 lin = b.getLinearVelocity(), ang = b.getAngularVelocity();
        rb->velocityBeforeStep_ = fromBt(lin);
        if (rb->kinematic_) continue;
        // Drag as the game's tuning expects it: v <- v / (1 + drag * dt), after gravity.
        if (rb->useGravity) lin += toBt(gravity_) * dt * b.getLinearFactor();
        lin *= 1.f / (1.f + std::max(0.f, rb->drag) * dt);
        ang *= 1.f / (1.f + std::max(0.f, rb->angularDrag) * dt);
        btScalar w = ang.length();
        if (w > rb->maxAngularVelocity && w > 0) ang *= rb->maxAngularVelocity / w;
        b.setLinearVelocity(lin);
        b.setAngularVelocity(ang);
    }
    for (Collider* c : movingStatics_)
        if (c->transform().version() != c->versionSeen_) syncStatic(*c);
    for (Joint* j : joints_) {
        if (j->dirty_) j->tryBuild();
        if (j->built()) j->beforeStep(dt);
    }
}

void PhysicsWorld::syncAfterStep() {
    // Parents are written before their children, so that a body below another body (a ragdoll bone
    // under the bike) ends where physics put it; and a move of an ancestor made here by physics is
    // not taken for a teleport of the bodies below it at the next step.
    writes_.clear();
    for (Rigidbody* rb : bodies_) {
        if (rb->kinematic_ && !rb->hasMoveTarget_) continue;
        int depth = 0;
        for (Transform* t = rb->transform().parent(); t; t = t->parent()) ++depth;
        writes_.push_back({depth, rb->bodyOrder_, rb});
    }
    std::sort(writes_.begin(), writes_.end(), [](const Write& x, const Write& y) {
        return x.depth != y.depth ? x.depth < y.depth : x.order < y.order;
    });
    for (const Write& w : writes_) {
        btTransform pose = w.body->objectPose();
        w.body->transform().setPositionAndRotation(fromBt(pose.getOrigin()), fromBt(pose.getRotation()));
    }
    for (const Write& w : writes_) w.body->versionSeen_ = w.body->transform().version();
    for (Rigidbody* rb : bodies_) {
        rb->hasMoveTarget_ = false;
        // Queries between steps see where the body is now, not where it was before the step. A
        // kinematic body placed for this step has not moved since (the rider's limbs, every step).
        if (!rb->boundsFresh_) world_->updateSingleAabb(rb->body_.get());
        rb->boundsFresh_ = false;
    }
}

void PhysicsWorld::collectPairs() {
    scratch_.clear();
    btDispatcher* d = world_->getDispatcher();
    uint32_t order = 0;
    for (int i = 0, n = d->getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        for (int k = 0, nc = m->getNumContacts(); k < nc; ++k) {
            const btManifoldPoint& cp = m->getContactPoint(k);
            ++order;
            if (cp.getDistance() > kTouchDistance) continue;
            Collider* c0 = colliderOf(m->getBody0(), cp.m_index0);
            Collider* c1 = colliderOf(m->getBody1(), cp.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool firstIs0 = c0->serial_ < c1->serial_;
            Collider* a = firstIs0 ? c0 : c1;
            Collider* b = firstIs0 ? c1 : c0;
            uint64_t key = (uint64_t(a->serial_) << 32) | b->serial_;
            scratch_.push_back({key, a, b, m, firstIs0, order});
        }
    }
    std::sort(scratch_.begin(), scratch_.end());
    scratch_.erase(std::unique(scratch_.begin(), scratch_.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                   scratch_.end());

    events_.clear();
    size_t i = 0, j = 0;
    while (i < current_.size() || j < scratch_.size()) {
        if (j == scratch_.size() || (i < current_.size() && current_[i].key < scratch_[j].key))
            events_.push_back({current_[i++], false, {}});
        else if (i == current_.size() || scratch_[j].key < current_[i].key) {
            events_.push_back({scratch_[j++], true, {}});
            copyContacts(events_.back().pair, events_.back().contacts);
        }
        else
            ++i, ++j;
    }
    current_.swap(scratch_);
}

void PhysicsWorld::physicsStep(double dt) {
    if (shutdown_) return;
    flushPending();
    float h = float(dt);
    syncBeforeStep(h);
    world_->stepSimulation(h, 0, h);
    // New static pieces reach the broadphase's fixed tree a few steps after they enter, one by one,
    // which leaves it lopsided after a course is built: rebalance it once they are all there. A few
    // pieces added during a ride are not worth the pause.
    if (staticsSettling_ > 0 && --staticsSettling_ == 0) {
        if (staticsAdded_ >= kRebalanceAfter) bt_->broadphase.m_sets[1].optimizeTopDown();
        staticsAdded_ = 0;
    }
    syncAfterStep();
    collectPairs();
    for (size_t k = 0; k < events_.size(); ++k)
        if (!events_[k].enter) deliver(events_[k].pair, false, nullptr);
    for (size_t k = 0; k < events_.size(); ++k)
        if (events_[k].enter) deliver(events_[k].pair, true, &events_[k].contacts);
}

// ---------------------------------------------------------------- callbacks

void PhysicsWorld::dropPairsOf(Collider& c) {
    std::vector<Pair> dropped;
    auto keep = std::remove_if(current_.begin(), current_.end(), [&](const Pair& p) {
        if (p.a != &c && p.b != &c) return false;
        dropped.push_back(p);
        return true;
    });
    current_.erase(keep, current_.end());
    if (shutdown_) return;
    for (const Pair& p : dropped) deliver(p, false, nullptr);
}

void PhysicsWorld::copyContacts(const Pair& p, Contacts& out) {
    out.count = 0;
    const btPersistentManifold* m = p.manifold;
    for (int k = 0; k < m->getNumContacts() && out.count < Collision::kMaxContacts; ++k) {
        const btManifoldPoint& cp = m->getContactPoint(k);
        if (cp.getDistance() > kTouchDistance) continue;
        Collider* c0 = colliderOf(m->getBody0(), cp.m_index0);
        Collider* c1 = colliderOf(m->getBody1(), cp.m_index1);
        if (!((c0 == p.a && c1 == p.b) || (c0 == p.b && c1 == p.a))) continue;
        size_t i = size_t(out.count++);
        // Bullet's normal points from body 1 toward body 0.
        out.onA[i] = fromBt(p.aIsBody0 ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
        out.onB[i] = fromBt(p.aIsBody0 ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
        out.normal[i] = fromBt(p.aIsBody0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        out.separation[i] = cp.getDistance();
    }
}

void PhysicsWorld::deliver(const Pair& p, bool enter, const Contacts* contacts) {
    if (shutdown_) return;
    if (enter) {
        // A callback earlier in this step may have taken one side out of the world.
        auto it = std::lower_bound(current_.begin(), current_.end(), p.key,
                                   [](const Pair& x, uint64_t k) { return x.key < k; });
        if (it == current_.end() || it->key != p.key) return;
        if (!p.a->registered_ || !p.b->registered_) return;
    }
    Collider& a = *p.a;
    Collider& b = *p.b;
    Rigidbody* ownerA = a.owner_;
    Rigidbody* ownerB = b.owner_;
    deliverTo(a.gameObject(), a, b, true, enter, contacts);
    if (ownerA && &ownerA->gameObject() != &a.gameObject()) deliverTo(ownerA->gameObject(), a, b, true, enter, contacts);
    deliverTo(b.gameObject(), b, a, false, enter, contacts);
    if (ownerB && &ownerB->gameObject() != &b.gameObject()) deliverTo(ownerB->gameObject(), b, a, false, enter, contacts);
}

void PhysicsWorld::deliverTo(GameObject& go, Collider& self, Collider& other, bool selfIsA, bool enter,
                             const Contacts* contacts) {
    const bool trigger = self.isTrigger() || other.isTrigger();
    Collision col;
    if (!trigger) {
        col.collider = &other;
        col.gameObject = &other.gameObject();
        col.rigidbody = other.owner_;
        Vec3 vs = self.owner_ ? self.owner_->velocityBeforeStep_ : Vec3{};
        Vec3 vo = other.owner_ ? other.owner_->velocityBeforeStep_ : Vec3{};
        col.relativeVelocity = vs - vo;
        if (contacts) {
            col.contactCount = contacts->count;
            for (size_t i = 0; i < size_t(contacts->count); ++i) {
                ContactPoint& out = col.contacts[i];
                out.point = selfIsA ? contacts->onA[i] : contacts->onB[i];
                out.normal = selfIsA ? contacts->normal[i] : -contacts->normal[i];
                out.separation = contacts->separation[i];
            }
        }
    }
    const auto& comps = go.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->alive()) continue;
        if (trigger) {
            if (enter)
                c->onTriggerEnter(other);
            else
                c->onTriggerExit(other);
        } else if (enter) {
            c->onCollisionEnter(col);
        } else {
            c->onCollisionExit(col);
        }
    }
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::sphereHitsObject(const btCollisionObject* o, Vec3 center, float radius, uint32_t mask) const {
    PhysicsOwner* info = ownerOf(o);
    if (!info) return false;
    btVector3 c = toBt(center);
    if (info->collider) {
        const Collider& col = *info->collider;
        if (col.isTrigger() || !(mask & layerBit(col.gameObject().layer))) return false;
        return sphereHitsShape(o->getCollisionShape(), o->getWorldTransform(), c, radius);
    }
    if (!info->body) return false;
    const Rigidbody& rb = *info->body;
    const btCompoundShape& compound = *rb.compound_;
    if (o->getCollisionShape() != &compound)
        return !rb.parts_.empty() && (mask & layerBit(rb.parts_[0]->gameObject().layer)) &&
               sphereHitsShape(o->getCollisionShape(), o->getWorldTransform(), c, radius);
    for (size_t i = 0; i < rb.parts_.size(); ++i) {
        if (!(mask & layerBit(rb.parts_[i]->gameObject().layer))) continue;
        btTransform tr = o->getWorldTransform() * compound.getChildTransform(int(i));
        if (sphereHitsShape(compound.getChildShape(int(i)), tr, c, radius)) return true;
    }
    return false;
}

bool PhysicsWorld::checkSphere(Vec3 center, float radius, uint32_t layerMask) {
    flushPending();
    struct Collect : btDbvt::ICollide {
        const PhysicsWorld* world;
        Vec3 center;
        float radius;
        uint32_t mask;
        bool hit = false;
        void Process(const btDbvtNode* leaf) override {
            if (hit) return;
            auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
            hit = world->sphereHitsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), center, radius, mask);
        }
    } collect;
    collect.world = this;
    collect.center = center;
    collect.radius = radius;
    collect.mask = layerMask;
    btDbvtVolume volume = btDbvtVolume::FromCR(toBt(center), radius);
    // The course's pieces first: a wheel probe on the ground is answered there, before the crowd of
    // the bike's and rider's own bodies around it is looked at.
    for (int k : {1, 0}) {
        btDbvt& set = bt_->broadphase.m_sets[k];
        if (collect.hit) break;
        if (set.m_root) set.collideTVNoStackAlloc(set.m_root, volume, bt_->stack, collect);
    }
    return collect.hit;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                           QueryTriggers triggers) {
    flushPending();
    Vec3 dir = direction.normalized();
    if (dir.sqrLength() == 0 || maxDistance <= 0) return false;
    btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        uint32_t mask = kAllLayers;
        bool hitTriggers = false;
        Collider* collider = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            PhysicsOwner* info = ownerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (!info) return false;
            if (!info->collider) return true;  // a body: its parts are checked one by one
            if (info->collider->isTrigger() && !hitTriggers) return false;
            return (mask & layerBit(info->collider->gameObject().layer)) != 0;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            Collider* c = colliderOf(r.m_collisionObject, part);
            if (!c || !(mask & layerBit(c->gameObject().layer))) return m_closestHitFraction;
            collider = c;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    } cb(from, to);
    cb.mask = layerMask;
    cb.hitTriggers = triggers == QueryTriggers::Collide;
    world_->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.collider) return false;
    hit.collider = cb.collider;
    hit.rigidbody = cb.collider->attachedRigidbody();
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = fromBt(cb.m_hitNormalWorld.normalized());
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return true;
}

}  // namespace rr
