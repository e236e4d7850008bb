/*
 * Builds the same bike and course twice, through the game's components and directly in Bullet, and
 * steps each in the same order. A step resets the bike if due, drives the back wheel, moves the
 * ragdoll, runs the probes and only then simulates, so the probes see the poses from before that
 * simulation. Sizes, masses, start poses, torque and probe positions are written out separately
 * for each rig, so a change to one has to be repeated in the other to keep them comparable.
 */
#include "app/bench/physics_rig.h"

namespace rr::bench {

namespace {

constexpr int kResetEvery = 400;  // steps before the bike goes back to the start of the course
// Offsets from the body's centre along the world axes, so they do not turn with the body. Both
// rigs index this table by ragdoll part and must not create more parts than it has entries.
const btVector3 kRagdollOffsets[10] = {
    {0, 0.5f, -0.2f},   {0, 0.8f, -0.2f},    {0, 1.1f, -0.1f},   {0.2f, 1.0f, 0},     {-0.2f, 1.0f, 0},
    {0.2f, 0.7f, 0.2f}, {-0.2f, 0.7f, 0.2f}, {0.1f, 0.4f, 0.2f}, {-0.1f, 0.4f, 0.2f}, {0, 1.3f, 0}};

// Pieces are 1 high and 2 long, so their tops lie at y 0 and they meet end to end: piece 3 is
// centred at z 6 and covers 5 to 7.
Vec3 piecePosition(int i) {
    return {0, -0.5f, float(i) * 2.f};
}

}  // namespace

// ---------------------------------------------------------------- through the game's physics

WrapperRig::WrapperRig(int pieces) {
    for (int i = 0; i < pieces; ++i) {
        auto& go = rt.createObject("Piece");
        go.transform().setPosition(piecePosition(i));
        go.addComponent<BoxCollider>().size = {4, 1, 2};
    }
    // Leaves movement in the y-z plane and rotation about x, the same freedom BareRig gives
    // through its linear and angular factors.
    const int freeze = RigidbodyConstraints::FreezeRotationY | RigidbodyConstraints::FreezeRotationZ |
                       RigidbodyConstraints::FreezePositionX;
    auto& b = rt.createObject("Body");
    b.addComponent<BoxCollider>().size = {0.3f, 0.3f, 1.2f};
    body = &b.addComponent<Rigidbody>();
    body->setMass(10);
    body->setConstraints(freeze);
    for (float z : {-0.6f, 0.6f}) {
        auto& w = rt.createObject(z < 0 ? "BackWheel" : "FrontWheel");
        auto& cyl = w.addComponent<CylinderCollider>();
        cyl.radius = 0.35f;
        cyl.height = 0.15f;
        cyl.direction = 0;
        auto& rb = w.addComponent<Rigidbody>();
        rb.setMass(2);
        rb.setConstraints(freeze);
        auto& h = w.addComponent<HingeJoint>();
        h.axis = {1, 0, 0};
        h.connectedBody = body;
        (z < 0 ? back : front) = &rb;
    }
    for (int i = 0; i < 10; ++i) {
        auto& part = rt.createObject("Bone");
        auto& cap = part.addComponent<CapsuleCollider>();
        cap.radius = 0.1f;
        cap.height = 0.4f;
        auto& rb = part.addComponent<Rigidbody>();
        rb.setIsKinematic(true);
        ragdoll.push_back(&rb);
    }
    reset();
}

void WrapperRig::reset() {
    // A wheel centre at 0.35, its own radius, rests the wheel exactly on the course's top.
    body->setPosition({0, 0.75f, 2});
    back->setPosition({0, 0.35f, 1.4f});
    front->setPosition({0, 0.35f, 2.6f});
    for (auto* rb : {body, back, front}) {
        rb->setRotation({});
        rb->setVelocity({});
        rb->setAngularVelocity({});
    }
}

int WrapperRig::step() {
    // The counter runs on through a reset, so the bike goes back on calls 400, 800 and so on, each
    // 8 simulated seconds apart.
    if (++steps % kResetEvery == 0) reset();
    back->addTorque({30, 0, 0});
    Vec3 at = body->position();
    for (size_t i = 0; i < ragdoll.size(); ++i)
        ragdoll[i]->transform().setPosition(
            at + Vec3{kRagdollOffsets[i].x(), kRagdollOffsets[i].y(), kRagdollOffsets[i].z()});
    int grounded = 0;
    grounded += world.checkSphere(back->position(), 0.4f);
    grounded += world.checkSphere(front->position(), 0.4f);
    grounded += world.checkSphere(at + Vec3{0, -0.3f, -0.3f}, 0.2f);
    grounded += world.checkSphere(at + Vec3{0, -0.3f, 0.3f}, 0.2f);
    world.physicsStep(kRigStep);
    return grounded;
}

// ---------------------------------------------------------------- a bare Bullet loop

btRigidBody* BareRig::add(btCollisionShape* shape, float mass, const btVector3& at, int flags) {
    // Bullet treats mass 0 as immovable, so such bodies keep zero inertia.
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    auto rb = std::make_unique<btRigidBody>(mass, nullptr, shape, inertia);
    rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    // The flags and the pose must be set before addRigidBody, which picks the collision group from
    // the former and computes the first bounds from the latter.
    rb->setCollisionFlags(rb->getCollisionFlags() | flags);
    // Keeps the bike awake even at rest; applyTorque alone would not wake a sleeping body.
    if (mass > 0 || flags) rb->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(rb.get());
    bodies.push_back(std::move(rb));
    // The pointer stays valid as the vector grows, since only the owning pointers move.
    return bodies.back().get();
}

btCollisionShape* BareRig::own(btCollisionShape* s) {
    shapes.emplace_back(s);
    return s;
}

BareRig::BareRig(int pieces, bool tuned) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Only active objects then get new bounds; the course pieces never move, so the bounds from
    // when they were added still hold.
    if (tuned) world.setForceUpdateAllAabbs(false);
    btCollisionShape* shared = tuned ? own(new btBoxShape(btVector3(2, 0.5f, 1))) : nullptr;
    for (int i = 0; i < pieces; ++i) {
        Vec3 p = piecePosition(i);
        add(tuned ? shared : own(new btBoxShape(btVector3(2, 0.5f, 1))), 0, btVector3(p.x, p.y, p.z));
    }
    // Bullet takes half extents, so this is the 0.3 by 0.3 by 1.2 box of WrapperRig.
    body = add(own(new btBoxShape(btVector3(0.15f, 0.15f, 0.6f))), 10, {0, 0.75f, 2});
    btCollisionShape* wheel = own(new btCylinderShapeX(btVector3(0.075f, 0.35f, 0.35f)));
    back = add(wheel, 2, {0, 0.35f, 1.4f});
    front = add(wheel, 2, {0, 0.35f, 2.6f});
    for (btRigidBody* rb : {body, back, front}) {
        rb->setLinearFactor(btVector3(0, 1, 1));
        rb->setAngularFactor(btVector3(1, 0, 0));
    }
    for (btRigidBody* w : {back, front}) {
        // The wheel's centre in the body's frame, (0, -0.4, -0.6) for the back wheel; both bodies
        // must already stand at their start poses.
        btVector3 pivot = body->getWorldTransform().invXform(w->getWorldTransform().getOrigin());
        joints.push_back(std::make_unique<btHingeConstraint>(*w, *body, btVector3(0, 0, 0), pivot,
                                                             btVector3(1, 0, 0), btVector3(1, 0, 0)));
        // The flag stops a wheel colliding with the body it is hinged to.
        world.addConstraint(joints.back().get(), true);
    }
    // Bullet's capsule height runs between the cap centres: 0.2 plus two radii of 0.1 gives the
    // 0.4 used in WrapperRig.
    btCollisionShape* bone = own(new btCapsuleShape(0.1f, 0.2f));
    for (int i = 0; i < 10; ++i)
        ragdoll.push_back(add(bone, 0, {0, 1, 2}, btCollisionObject::CF_KINEMATIC_OBJECT));
    probe.setCollisionShape(&probeShape);
}

BareRig::~BareRig() {
    // The world is declared before the joints and bodies and so destroyed after them; without
    // these removals it would still point at freed objects.
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
}

void BareRig::reset() {
    const btVector3 at[3] = {{0, 0.75f, 2}, {0, 0.35f, 1.4f}, {0, 0.35f, 2.6f}};
    btRigidBody* rbs[3] = {body, back, front};
    for (int i = 0; i < 3; ++i) {
        rbs[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), at[i]));
        rbs[i]->setLinearVelocity(btVector3(0, 0, 0));
        rbs[i]->setAngularVelocity(btVector3(0, 0, 0));
    }
}

namespace {
struct AnyContact : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // A negative distance means the shapes overlap; a reported point with a gap does not
        // count.
        if (cp.getDistance() < 0) hit = true;
        return 0;
    }
};
}  // namespace

bool BareRig::probeAt(const btVector3& at, float r) {
    // One sphere serves probes of both sizes. It is never added to the world, and contactTest
    // works out its bounds anew on each call.
    probeShape.setUnscaledRadius(r);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    AnyContact cb;
    world.contactTest(&probe, cb);
    return cb.hit;
}

int BareRig::step() {
    if (++steps % kResetEvery == 0) reset();
    // Bullet clears applied forces after a step, so the torque is given again each time.
    back->applyTorque(btVector3(30, 0, 0));
    btVector3 at = body->getWorldTransform().getOrigin();
    for (size_t i = 0; i < ragdoll.size(); ++i) {
        btTransform t(btQuaternion::getIdentity(), at + kRagdollOffsets[i]);
        ragdoll[i]->setWorldTransform(t);
        // Bullet takes a kinematic body's speed from the change between these two poses; making
        // them equal moves the bones without giving them any.
        ragdoll[i]->setInterpolationWorldTransform(t);
    }
    int grounded = 0;
    // Radius 0.4 reaches 0.05 beyond the wheel's 0.35. At the start pose the body probes end at
    // 0.75 - 0.3 - 0.2 = 0.25 above the course.
    grounded += probeAt(back->getWorldTransform().getOrigin(), 0.4f);
    grounded += probeAt(front->getWorldTransform().getOrigin(), 0.4f);
    grounded += probeAt(at + btVector3(0, -0.3f, -0.3f), 0.2f);
    grounded += probeAt(at + btVector3(0, -0.3f, 0.3f), 0.2f);
    world.stepSimulation(kRigStep, 1, kRigStep);
    return grounded;
}

}  // namespace rr::bench
