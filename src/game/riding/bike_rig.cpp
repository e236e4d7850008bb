#include "game/riding/bike_rig.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/core/game_sounds.h"
#include "game/riding/bike_controller.h"
#include "game/riding/bike_looks.h"
#include "game/riding/bike_manager.h"
#include "game/riding/fall_impact.h"
#include "game/riding/player_body.h"
#include "game/riding/ride_effects.h"
#include "game/riding/rider_ik.h"
#include "game/riding/suspension.h"

namespace rr::game {

uint32_t groundMask() { return layerBit(0) | layerBit(kGroundLayer); }

namespace {

// The main body's origin sits this far above the axles; the wheels hang below it.
constexpr float kAxleDrop = 0.3f;
// The rider's targets live in a half-size frame so the hip heights of the lean and jump poses read
// as plain numbers near 1.
constexpr float kRiderFrameScale = 0.5f;
constexpr Vec3 kRiderFramePos{0, 0.2f, 0.25f};

// How far above the ground the main body's origin sits when the wheels stand on it.
float standHeight(const BikeTuning& t) { return kAxleDrop + t.wheelRadius; }

BikeFrame frameOf(const BikeTuning& t) { return {-kAxleDrop, t.wheelBase, t.wheelRadius}; }

class Builder {
public:
    Builder(Runtime& rt) : rt_(rt) {}

    GameObject& object(const std::string& name, Transform* parent, Vec3 localPos, int layer = kBikeLayer) {
        GameObject& go = rt_.createObject(name, parent);
        go.transform().setLocalPosition(localPos);
        go.layer = layer;
        return go;
    }

    // A visible part: its own child, so that the mesh's scale leaves the colliders alone.
    GameObject& shape(const std::string& name, Transform& parent, PrimitiveType type, Vec3 localPos, Vec3 size,
                      Color color, Vec3 euler = {}) {
        GameObject& go = object(name, &parent, localPos, parent.gameObject().layer);
        go.transform().setLocalScale(size);
        go.transform().setLocalEulerAngles(euler);
        MaterialRef mat = every;
        if (!mat) {
            mat = std::make_shared<Material>(name, alpha < 1 ? ShaderKind::Transparent : ShaderKind::Lit);
            color.a *= alpha;
            mat->setColor(color);
        }
        go.addComponent<MeshRenderer>(mesh(type), mat).receiveShadows = false;
        return go;
    }

    // A part of a bike look: its mesh drawn in the finish's colour and shine.
    GameObject& part(const std::string& name, Transform& parent, const MeshRef& m, BikeFinish finish,
                     const BikeLookMeshes& look) {
        GameObject& go = object(name, &parent, {}, parent.gameObject().layer);
        MaterialRef mat = every;
        if (!mat) {
            ShaderKind shader = alpha < 1 ? ShaderKind::Transparent
                                          : (finish == BikeFinish::Glow ? ShaderKind::Unlit : ShaderKind::Lit);
            mat = std::make_shared<Material>(name, shader);
            Color c = finishColor(finish, look);
            c.a *= alpha;
            mat->setColor(c);
            mat->setFloat("_Specular", finishSpecular(finish));
        }
        // The bike's shadow falls on the ground below it, never on the bike or its rider.
        go.addComponent<MeshRenderer>(m, mat).receiveShadows = false;
        return go;
    }

    MeshRef mesh(PrimitiveType type) {
        auto& m = meshes_[size_t(type)];
        if (!m) m = Mesh::primitiveMesh(type);
        return m;
    }

    Rigidbody& body(GameObject& go, float mass) {
        auto& rb = go.addComponent<Rigidbody>();
        rb.setMass(mass);
        return rb;
    }

    /// Paint opacity of the shapes made from here on; below 1 they are drawn see-through.
    float alpha = 1;
    /// When set, the one material of every shape made from here on.
    MaterialRef every;

private:
    Runtime& rt_;
    std::array<MeshRef, 7> meshes_{};
};

struct LookParts {
    GameObject *shell, *fork, *swing, *frontWheel, *backWheel;
};

const char* finishName(BikeFinish f) {
    switch (f) {
        case BikeFinish::Paint: return "Paint";
        case BikeFinish::Trim: return "Trim";
        case BikeFinish::Chrome: return "Chrome";
        case BikeFinish::Rubber: return "Rubber";
        case BikeFinish::Glow: return "Glow";
    }
    return "Part";
}

// Each part list becomes one object carrying the first finish's mesh, with the others as its children,
// so the bike manager switches a whole part with one object.
GameObject& partGroup(Builder& b, const std::string& name, Transform& parent, const std::vector<BikeLookMesh>& parts,
                      const BikeLookMeshes& look) {
    GameObject& first = b.part(name, parent, parts.front().mesh, parts.front().finish, look);
    for (size_t i = 1; i < parts.size(); ++i)
        b.part(name + finishName(parts[i].finish), first.transform(), parts[i].mesh, parts[i].finish, look);
    return first;
}

LookParts buildLook(Builder& b, size_t i, Transform& body, Transform& back, Transform& front, const BikeFrame& frame) {
    const BikeLookMeshes look = bikeLookMeshes(int(i), frame);
    const std::string n = std::to_string(i + 1);
    GameObject& shell = partGroup(b, "BikeBody" + n, body, look.body, look);
    GameObject& fork = partGroup(b, "FrontFork" + n, body, look.fork, look);
    GameObject& swing = partGroup(b, "BackFork" + n, body, look.swing, look);
    // The tyres turn with the wheel bodies, and their rims and spokes with them.
    auto wheel = [&](const std::string& name, Transform& axle) -> GameObject& {
        GameObject& tyre = b.part(name, axle, look.tyre, BikeFinish::Rubber, look);
        for (const BikeLookMesh& m : look.wheel) b.part(name + finishName(m.finish), tyre.transform(), m.mesh, m.finish, look);
        return tyre;
    };
    GameObject& fw = wheel("FrontWheel" + n, front);
    GameObject& bw = wheel("BackWheel" + n, back);
    return {&shell, &fork, &swing, &fw, &bw};
}

void buildLooks(Builder& b, BikeRig& rig, GameObject& body, GameObject& back, GameObject& front, const BikeFrame& frame) {
    BikeManager& bm = *rig.bikes;
    for (size_t i = 0; i < size_t(kBikeLooks); ++i) {
        LookParts p = buildLook(b, i, body.transform(), back.transform(), front.transform(), frame);
        bm.BikeBodies.push_back(p.shell);
        bm.FrontForks.push_back(p.fork);
        bm.BackFroks.push_back(p.swing);
        bm.FrontWheels.push_back(p.frontWheel);
        bm.BackWheels.push_back(p.backWheel);
    }
}

// The slide lives on the main body so its axes turn with the frame, not with the spinning wheel.
void wheelJoint(Rigidbody& wheel, GameObject& body, Vec3 anchor, const BikeTuning& t) {
    auto& j = body.addComponent<ConfigurableJoint>();
    j.connectedBody = &wheel;
    j.anchor = anchor;
    j.axis = {1, 0, 0};
    j.secondaryAxis = {0, 1, 0};
    j.xMotion = JointMotion::Locked;
    j.yMotion = JointMotion::Limited;
    j.zMotion = JointMotion::Locked;
    j.angularXMotion = JointMotion::Free;  // the wheel spins
    j.angularYMotion = JointMotion::Locked;
    j.angularZMotion = JointMotion::Locked;
    j.linearLimit = t.suspensionTravel;
    auto& s = body.addComponent<WheelSuspension>();
    s.frame = body.getComponent<Rigidbody>();
    s.wheel = &wheel;
    s.anchor = anchor;
    s.spring = t.suspensionSpring;
    s.damper = t.suspensionDamper;
}

struct Part {
    const char* name;
    float radius;
};

// The rider: eleven capsules placed by the IK while riding and joined into a ragdoll for crashes.
void buildRider(Builder& b, BikeRig& rig, GameObject& root, GameObject& body, const BikeTuning& t) {
    GameObject& cp = b.object("CharacterParent", &body.transform(), kRiderFramePos);
    cp.transform().setLocalScale({kRiderFrameScale, kRiderFrameScale, kRiderFrameScale});
    rig.characterParent = &cp;
    auto marker = [&](const char* name, Vec3 p) -> GameObject& { return b.object(name, &cp.transform(), p); };
    GameObject& hipTarget = marker("MainbodyTarget", t.noLeanMainBodyTargetPosition + t.JumpOffSet);
    marker("spineJoint", {0, t.noLeanMainBodyTargetPosition.y - t.YbodyOffset, 0});
    const Vec3 lh{-0.5f, 1.1f, 0.5f}, rh{0.5f, 1.1f, 0.5f}, lf{-0.3f, -0.4f, -0.6f}, rf{0.3f, -0.4f, -0.6f};
    GameObject& lht = marker("LeftHandTarget", lh);
    GameObject& rht = marker("RightHandTarget", rh);
    GameObject& lft = marker("LeftFootTarget", lf);
    GameObject& rft = marker("RightFootTarget", rf);
    GameObject& poseHips = marker("PoseHips", t.noLeanMainBodyTargetPosition);
    GameObject& poseLh = marker("PoseLeftHand", lh);
    GameObject& poseRh = marker("PoseRightHand", rh);
    GameObject& poseLf = marker("PoseLeftFoot", lf);
    GameObject& poseRf = marker("PoseRightFoot", rf);

    // The parts are not children of the bike: a loose ragdoll must not be carried by the bike's moves.
    GameObject& riderRoot = b.object("Rider", &root.transform(), {}, kRiderLayer);
    auto& ik = riderRoot.addComponent<RiderIK>();
    rig.ik = &ik;
    ik.MainbodyTarget = &hipTarget;
    ik.LeftHandTarget = &lht;
    ik.RightHandTarget = &rht;
    ik.LeftFootTarget = &lft;
    ik.RightFootTarget = &rft;
    ik.BikeFrame = &body;

    const Color jersey{0.12f, 0.22f, 0.5f, 1}, pants{0.16f, 0.16f, 0.18f, 1}, glove{0.9f, 0.25f, 0.12f, 1},
        boot{0.1f, 0.1f, 0.11f, 1}, helmet{0.95f, 0.95f, 0.97f, 1};
    // A part's collider and body are what the ragdoll needs; how it looks is `look`'s business, in the
    // part's own frame (z along the bone, y toward the bike's front or top).
    auto part = [&](const char* name, float length, float radius, auto&& look) -> GameObject& {
        GameObject& go = b.object(name, &riderRoot.transform(), {}, kRiderLayer);
        go.tag = "Player";
        auto& col = go.addComponent<CapsuleCollider>();
        col.radius = radius;
        col.height = length + 2 * radius;
        col.direction = 2;
        look(go.transform(), length, radius);
        auto& rb = b.body(go, t.riderPartMass);
        rb.setIsKinematic(true);
        rig.ragdoll.push_back(&rb);
        return go;
    };
    // A limb: a capsule along the bone, a little slimmer than its collider so the joints tuck in.
    auto limb = [&](Color c, Color end = {}, Vec3 endSize = {}) {
        return [&b, c, end, endSize](Transform& at, float length, float radius) {
            const std::string n = at.gameObject().name;
            b.shape(n + "Mesh", at, PrimitiveType::Capsule, {}, {1.8f * radius, (length + 2 * radius) * 0.5f, 1.8f * radius}, c,
                    {90, 0, 0});
            if (endSize.x > 0)
                b.shape(n + "End", at, PrimitiveType::Sphere, {0, endSize.y * 0.2f, length * 0.5f}, endSize, end);
        };
    };
    auto torso = [&](Transform& at, float length, float) {
        b.shape("ChestMesh", at, PrimitiveType::Sphere, {0, 0, 0.02f}, {0.38f, 0.26f, length + 0.18f}, jersey);
        b.shape("ChestStripe", at, PrimitiveType::Box, {0, 0.12f, 0.02f}, {0.08f, 0.04f, length}, helmet);
        for (float s : {-1.f, 1.f})
            b.shape(s < 0 ? "LeftShoulder" : "RightShoulder", at, PrimitiveType::Sphere, {s * 0.16f, 0, length * 0.45f},
                    {0.16f, 0.16f, 0.16f}, jersey);
    };
    auto hips = [&](Transform& at, float length, float radius) {
        b.shape("CharacterMesh", at, PrimitiveType::Sphere, {}, {0.34f, 0.26f, length + 2 * radius}, pants);
    };
    auto neckLook = [&](Transform& at, float, float) {
        b.shape("HeadMesh", at, PrimitiveType::Capsule, {0, 0, -0.06f}, {0.1f, 0.08f, 0.1f}, pants, {90, 0, 0});
    };
    GameObject& pelvis = part("Character", 0.17f, 0.13f, hips);
    GameObject& chest = part("Chest", ik.spineLength - 0.05f, 0.15f, torso);
    GameObject& head = part("Head", ik.neckLength * 0.4f, 0.12f, neckLook);
    GameObject& lua = part("LeftUpperArm", ik.upperArmLength, 0.05f, limb(jersey));
    GameObject& lfa = part("LeftForearm", ik.forearmLength, 0.045f, limb(jersey, glove, {0.1f, 0.1f, 0.12f}));
    GameObject& rua = part("RightUpperArm", ik.upperArmLength, 0.05f, limb(jersey));
    GameObject& rfa = part("RightForearm", ik.forearmLength, 0.045f, limb(jersey, glove, {0.1f, 0.1f, 0.12f}));
    GameObject& lth = part("LeftThigh", ik.thighLength, 0.07f, limb(pants));
    GameObject& lsh = part("LeftShin", ik.shinLength, 0.06f, limb(pants, boot, {0.12f, 0.2f, 0.16f}));
    GameObject& rth = part("RightThigh", ik.thighLength, 0.07f, limb(pants));
    GameObject& rsh = part("RightShin", ik.shinLength, 0.06f, limb(pants, boot, {0.12f, 0.2f, 0.16f}));
    rig.character = &pelvis;
    ik.Pelvis = &pelvis;
    ik.Chest = &chest;
    ik.Head = &head;
    ik.LeftUpperArm = &lua;
    ik.LeftForearm = &lfa;
    ik.RightUpperArm = &rua;
    ik.RightForearm = &rfa;
    ik.LeftThigh = &lth;
    ik.LeftShin = &lsh;
    ik.RightThigh = &rth;
    ik.RightShin = &rsh;

    // The head's face turns on the neck; HeadReset holds where the face belongs.
    GameObject& neck = b.object("Neck", &head.transform(), {}, kRiderLayer);
    // The helmet, its dark visor toward the bike's front and a chin guard under it.
    GameObject& face = b.shape("CharactersHead", neck.transform(), PrimitiveType::Sphere, {0, 0, 0.04f},
                               {0.3f, 0.3f, 0.31f}, helmet);
    b.shape("HelmetStripe", face.transform(), PrimitiveType::Sphere, {0, 0, 0.02f}, {0.25f, 1.02f, 1.0f}, glove);
    b.shape("Visor", face.transform(), PrimitiveType::Sphere, {0, 0.3f, 0.02f}, {0.78f, 0.42f, 0.42f},
            Color{0.05f, 0.06f, 0.09f, 1}).getComponent<MeshRenderer>()->material->setFloat("_Specular", 4);
    b.shape("ChinGuard", face.transform(), PrimitiveType::Box, {0, 0.32f, -0.3f}, {0.5f, 0.3f, 0.25f}, helmet, {-20, 0, 0});
    GameObject& headReset = b.object("HeadReset", &neck.transform(), {0, 0, 0.02f}, kRiderLayer);
    rig.charactersHead = &face;
    rig.headReset = &headReset;

    // The world touching the rider's body is a crash.
    GameObject& bodyVolume = b.object("PlayerBody", &chest.transform(), {}, kRiderLayer);
    bodyVolume.tag = "Player";
    auto& trigger = bodyVolume.addComponent<CapsuleCollider>();
    trigger.radius = 0.2f;
    trigger.height = 0.9f;
    trigger.direction = 2;
    trigger.setIsTrigger(true);
    rig.playerBody = &bodyVolume.addComponent<PlayerBody>();

    // Place the parts on the targets once, so the ragdoll's joints are built in the riding pose.
    ik.solve(ik.targetGoals());
    auto& ragdollJoints = riderRoot.addComponent<RagdollJoints>();
    ragdollJoints.pelvis = pelvis.getComponent<Rigidbody>();
    auto joint = [&](GameObject& child, GameObject& parent, float halfLength, float swing) {
        auto& j = child.addComponent<ConfigurableJoint>();
        ragdollJoints.joints.push_back(&j);
        j.connectedBody = parent.getComponent<Rigidbody>();
        j.anchor = {0, 0, -halfLength};
        j.xMotion = j.yMotion = j.zMotion = JointMotion::Locked;
        j.angularXMotion = j.angularYMotion = j.angularZMotion = JointMotion::Limited;
        j.lowAngularXLimit = -swing;
        j.highAngularXLimit = swing;
        j.angularYLimit = swing * 0.6f;
        j.angularZLimit = swing * 0.6f;
    };
    joint(chest, pelvis, (ik.spineLength - 0.05f) * 0.5f, 30);
    joint(head, chest, ik.neckLength * 0.5f, 40);
    joint(lua, chest, ik.upperArmLength * 0.5f, 80);
    joint(rua, chest, ik.upperArmLength * 0.5f, 80);
    joint(lfa, lua, ik.forearmLength * 0.5f, 70);
    joint(rfa, rua, ik.forearmLength * 0.5f, 70);
    joint(lth, pelvis, ik.thighLength * 0.5f, 70);
    joint(rth, pelvis, ik.thighLength * 0.5f, 70);
    joint(lsh, lth, ik.shinLength * 0.5f, 70);
    joint(rsh, rth, ik.shinLength * 0.5f, 70);

    // The character animator: riding holds the pose markers on the targets, "won" throws the arms up
    // and stands the rider on the pegs.
    auto ride = std::make_shared<AnimationClip>();
    ride->name = "Ride";
    ride->length = 1;
    ride->loop = true;
    auto won = std::make_shared<AnimationClip>();
    won->name = "Won";
    won->length = 0.6f;
    won->track(TrackProperty::LocalPosition, "PoseLeftHand", {{0, lh}, {0.6f, {-0.7f, 2.6f, 0.3f}}})
        .track(TrackProperty::LocalPosition, "PoseRightHand", {{0, rh}, {0.6f, {0.7f, 2.6f, 0.3f}}})
        .track(TrackProperty::LocalPosition, "PoseHips",
               {{0, t.noLeanMainBodyTargetPosition}, {0.6f, {0, 1.1f, -0.5f}}});
    auto ctl = std::make_shared<AnimatorController>();
    ctl->state("Ride", ride).state("Won", won).boolean("won", false).transition("", "Won", {{"won", true}});
    auto& anim = cp.addComponent<Animator>();
    anim.setController(ctl);
    rig.animator = &anim;
    auto& pose = cp.addComponent<RiderPose>();
    pose.ik = &ik;
    pose.PoseHips = &poseHips;
    pose.PoseLeftHand = &poseLh;
    pose.PoseRightHand = &poseRh;
    pose.PoseLeftFoot = &poseLf;
    pose.PoseRightFoot = &poseRf;
}

// Dust from the back wheel, sparks for a crash, and the shadows of the bike and the rider on the ground
// below them, so that a jump's height reads.
void buildEffects(Builder& b, BikeRig& rig, GameObject& root, const BikeTuning& t) {
    GameObject& dustObj = b.object("WheelDust", &root.transform(), {});
    dustObj.transform().setEulerAngles({-25, 180, 0});
    auto& dust = dustObj.addComponent<ParticleSystem>();
    dust.emissionRate = 0;
    dust.startLifetime = 0.9f;
    dust.startSpeed = 2.5f;
    dust.startSize = 0.3f;
    dust.endSize = 3;
    dust.coneAngle = 35;
    dust.gravityModifier = -0.02f;
    dust.startColor = {0.72f, 0.62f, 0.48f, 0.55f};
    dust.endColor = {0.75f, 0.68f, 0.58f, 0};
    dust.additive = false;
    GameObject& sparkObj = b.object("CrashSparks", &root.transform(), {});
    sparkObj.transform().setEulerAngles({-90, 0, 0});
    auto& sparks = sparkObj.addComponent<ParticleSystem>();
    sparks.emissionRate = 0;
    sparks.startLifetime = 0.7f;
    sparks.startSpeed = 6;
    sparks.startSize = 0.16f;
    sparks.endSize = 0.4f;
    sparks.coneAngle = 75;
    sparks.gravityModifier = 1.2f;
    sparks.startColor = {1, 0.85f, 0.35f, 1};
    sparks.endColor = {1, 0.3f, 0.05f, 0};
    auto& fx = b.object("RideEffects", &root.transform(), {}).addComponent<RideEffects>();
    fx.bike = rig.controller;
    fx.rider = rig.ik;
    fx.dust = &dust;
    fx.sparks = &sparks;
    fx.wheelRadius = t.wheelRadius;
    auto& bikeShadow = rig.body->addComponent<BlobShadow>();
    bikeShadow.radius = 1.1f;
    bikeShadow.opacity = 0.7f;
    auto& riderShadow = rig.character->addComponent<BlobShadow>();
    riderShadow.radius = 0.55f;
    riderShadow.opacity = 0.45f;
}

}  // namespace

GameObject& buildBikeLook(Runtime& rt, Transform* parent, const std::string& name, int bike, const BikeTuning& t,
                          float alpha, int layer, MaterialRef every) {
    Builder b(rt);
    b.alpha = alpha;
    b.every = std::move(every);
    GameObject& body = b.object(name, parent, {0, standHeight(t), 0}, layer);
    GameObject& back = b.object("BackWheel", &body.transform(), {0, -kAxleDrop, -t.wheelBase * 0.5f}, layer);
    GameObject& front = b.object("FrontWheel", &body.transform(), {0, -kAxleDrop, t.wheelBase * 0.5f}, layer);
    size_t look = size_t(std::clamp(bike, 1, kBikeLooks) - 1);
    buildLook(b, look, body.transform(), back.transform(), front.transform(), frameOf(t));
    return body;
}

BikeRig buildBikeRig(Runtime& rt, Transform* parent, Vec3 position, const BikeTuning& t) {
    Builder b(rt);
    BikeRig rig;
    PhysicsWorld& world = PhysicsWorld::of(rt);
    // The rider's parts ride inside the bike and must not push it; the rider's body volume still meets
    // the world.
    world.ignoreLayerCollision(kBikeLayer, kRiderLayer);

    GameObject& root = b.object("bikebodyMain", parent, position);
    rig.root = &root;
    // Controllers sit on objects named after their class, where scripts and logs look for them.
    rig.bikes = &b.object("BikeManager", &root.transform(), {}).addComponent<BikeManager>();

    // The main body.
    GameObject& body = b.object("BikeBody", &root.transform(), {0, standHeight(t), 0});
    body.tag = "Player";
    rig.body = &body;
    auto& chassis = body.addComponent<BoxCollider>();
    chassis.size = {0.35f, 0.4f, 1.1f};
    chassis.center = {0, 0.1f, 0};
    GameObject& seat = b.object("Seat", &body.transform(), {0, 0.4f, -0.2f});
    seat.tag = "Player";
    seat.addComponent<BoxCollider>().size = {0.3f, 0.2f, 0.6f};
    Rigidbody& main = b.body(body, t.mainMass);
    main.drag = t.mainDrag;
    main.angularDrag = t.mainAngularDrag;
    // A side view game: the bike stays in its lane and never rolls or yaws.
    main.setConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationY |
                        RigidbodyConstraints::FreezeRotationZ);
    rig.mainBody = &main;
    rig.fallImpact = &body.addComponent<FallImpact>();
    GameObject& com = b.object("COM", &body.transform(), t.centerOfMass);

    // The wheels: siblings of the body, hung from it on sprung slides.
    auto wheel = [&](const char* name, const char* tag, float z) -> Rigidbody& {
        GameObject& go = b.object(name, &root.transform(), {0, t.wheelRadius, z});
        go.tag = tag;
        auto& col = go.addComponent<SphereCollider>();
        col.radius = t.wheelRadius;
        PhysicMaterial m;
        m.dynamicFriction = t.wheelFriction;
        col.setMaterial(m);
        Rigidbody& rb = b.body(go, t.wheelMass);
        rb.angularDrag = 0.05f;
        rb.setConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationY |
                          RigidbodyConstraints::FreezeRotationZ);
        wheelJoint(rb, body, {0, -kAxleDrop, z}, t);
        return rb;
    };
    Rigidbody& back = wheel("BackWheel", "Player", -t.wheelBase * 0.5f);
    Rigidbody& front = wheel("FrontWheel", "FrontWheel", t.wheelBase * 0.5f);
    rig.backWheel = &back;
    rig.frontWheel = &front;

    buildLooks(b, rig, body, back.gameObject(), front.gameObject(), frameOf(t));

    // Engine loop and exhaust.
    GameObject& engine = b.object("EngineSound", &body.transform(), {0, 0, 0});
    auto& src = engine.addComponent<AudioSource>();
    src.setClip(gameClips(rt).get(kEngineLoopClip));
    src.loop = true;
    src.playOnAwake = true;
    src.setVolume(0.2f);
    rig.engineSound = &engine;
    rig.engineSource = &src;
    auto flames = [&](const char* name, float x) -> ParticleSystem& {
        GameObject& go = b.object(name, &body.transform(), {x, -0.05f, -0.6f});
        go.transform().setLocalEulerAngles({0, 180, 0});
        auto& ps = go.addComponent<ParticleSystem>();
        ps.emissionRate = 0;
        ps.startLifetime = 0.15f;
        ps.startSpeed = 3;
        ps.startSize = 0.15f;
        ps.endSize = 0.2f;
        ps.startColor = Color{1, 0.55f, 0.1f, 1};
        ps.coneAngle = 10;
        return ps;
    };
    ParticleSystem& f1 = flames("EngineFlames", 0.1f);
    ParticleSystem& f2 = flames("EngineFlames2", -0.1f);
    GameObject& flipFx = b.object("FlipParticles", &body.transform(), {0, 0.5f, 0});
    auto& burst = flipFx.addComponent<ParticleSystem>();
    burst.looping = false;
    burst.duration = 1;
    burst.emissionRate = 0;
    burst.bursts.push_back({});
    burst.startColor = Color{1, 0.9f, 0.3f, 1};
    burst.coneAngle = 180;

    buildRider(b, rig, root, body, t);

    auto& bc = b.object("BikeController", &body.transform(), {}).addComponent<BikeController>();
    rig.controller = &bc;
    bc.MainRigidbody = &main;
    bc.BackWheel = &back;
    bc.FrontWheel = &front;
    bc.maxSpeed = t.maxSpeed;
    bc.speed = t.speed;
    bc.rotatingTorque = t.rotatingTorque;
    bc.frontRotatingTorque = t.frontRotatingTorque;
    bc.gravity = t.gravity;
    bc.sphereRadius = t.sphereRadius;
    bc.mask = groundMask();
    bc.leanSpeed = t.leanSpeed;
    bc.useHip = t.useHip;
    bc.MainbodyTarget = rig.ik->MainbodyTarget;
    bc.noLeanMainBodyTargetPosition = t.noLeanMainBodyTargetPosition;
    bc.leanBackwardMainBodyTargetPosition = t.leanBackwardMainBodyTargetPosition;
    bc.leanForwardMainBodyTargetPosition = t.leanForwardMainBodyTargetPosition;
    bc.JumpOffSet = t.JumpOffSet;
    bc.YbodyOffset = t.YbodyOffset;
    bc.spineJoint = rig.characterParent->transform().find("spineJoint")->gameObject();
    bc.Neck = rig.charactersHead->transform().parent()->gameObject();
    bc.COM = &com;
    bc.engineSound = &src;
    bc.EngineFlames = &f1;
    bc.EngineFlames2 = &f2;
    bc.FlipParticles = &flipFx;
    bc.jumpPower = t.jumpPower;
    bc.isPlayer = true;
    buildEffects(b, rig, root, t);
    return rig;
}

}  // namespace rr::game
