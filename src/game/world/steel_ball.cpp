#include "game/world/steel_ball.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/race_run.h"
#include "game/world/steel_ball_camera.h"

namespace rr::game {

RR_DESCRIBE(CheckForSteelBall, Component) {
    d.field("isBallInChamber", &CheckForSteelBall::isBallInChamber)
        .ref("RightCurves", &CheckForSteelBall::RightCurves)
        .ref("LeftCurves", &CheckForSteelBall::LeftCurves)
        .ref("SteelRigidBody", &CheckForSteelBall::SteelRigidBody);
}

void CheckForSteelBall::onTriggerEnter(Collider& other) {
    if (other.gameObject().name == kBallName) isBallInChamber = true;
}

void CheckForSteelBall::onTriggerExit(Collider& other) {
    if (other.gameObject().name == kBallName) isBallInChamber = false;
}

void CheckForSteelBall::update() {
    const float f = std::clamp(float(runtime().time().deltaTime) * 20, 0.f, 1.f);
    // The guards close over a seated ball and open to catch one that has left.
    const Vec3 open{30, 0, 0}, closed{0, 0, 0};
    auto approach = [f](const Ref<GameObject>& g, Vec3 goal) {
        if (!g) return;
        Transform& t = g->transform();
        t.setLocalEulerAngles(lerp(t.localEulerAngles(), goal, f));
    };
    approach(RightCurves, isBallInChamber ? closed : open);
    approach(LeftCurves, isBallInChamber ? open : closed);
    if (SteelRigidBody) SteelRigidBody->drag = isBallInChamber ? 0.f : 1.f;
}

RR_DESCRIBE(SteelBall, Component) {}

void SteelBall::onCollisionEnter(const Collision& c) {
    // The front wheel carries its own tag for the props that look for it, but it is the bike all the
    // same, and touching the bike never loses the ball.
    if (c.gameObject && (c.gameObject->compareTag("Player") || c.gameObject->compareTag("FrontWheel"))) return;
    RaceRun* run = RaceRun::current.get();
    if (!run || !run->clearable()) return;
    if (auto* rb = gameObject().getComponent<Rigidbody>()) rb->setIsKinematic(true);
    run->ballLost();
}

namespace {
GameObject& part(Runtime& rt, const char* name, Transform& parent, Vec3 localPos) {
    GameObject& go = rt.createObject(name, &parent);
    go.transform().setLocalPosition(localPos);
    go.tag = "Player";  // the ball resting on any part of the carrier is not a loss
    return go;
}

void box(GameObject& go, Vec3 size, const MaterialRef& mat) {
    go.addComponent<BoxCollider>().size = size;
    Transform* shape = &go.transform();
    GameObject& view = go.runtime().createObject(go.name + "Mesh", shape);
    view.transform().setLocalScale(size);
    view.addComponent<MeshRenderer>(Mesh::primitiveMesh(PrimitiveType::Box), mat);
}
}  // namespace

SteelBallRig buildSteelBallRig(Runtime& rt, GameObject& bikeBody, Transform* ballParent, bool camera) {
    SteelBallRig rig;
    const MaterialRef metal = makeMaterial("Carrier", ShaderKind::Lit, Color{0.35f, 0.37f, 0.4f, 1});
    // The holder sits on the tank, a little above the bike body's origin.
    GameObject& holder = part(rt, "BallBalancer", bikeBody.transform(), {0, 1.1f, -0.2f});
    auto& chamber = holder.addComponent<BoxCollider>();
    chamber.size = {0.6f, 0.5f, 0.6f};
    chamber.center = {0, 0.3f, 0};
    chamber.setIsTrigger(true);
    GameObject& floor = part(rt, "Tray", holder.transform(), {0, 0, 0});
    box(floor, {0.6f, 0.06f, 0.6f}, metal);
    GameObject& right = part(rt, "RightCurves", holder.transform(), {0.3f, 0.15f, 0});
    box(right, {0.05f, 0.3f, 0.6f}, metal);
    GameObject& left = part(rt, "LeftCurves", holder.transform(), {-0.3f, 0.15f, 0});
    box(left, {0.05f, 0.3f, 0.6f}, metal);
    // Ends across the tray: without them the ball rolls off the back as soon as the bike pulls away.
    GameObject& front = part(rt, "FrontGuard", holder.transform(), {0, 0.12f, 0.3f});
    box(front, {0.6f, 0.24f, 0.05f}, metal);
    GameObject& back = part(rt, "BackGuard", holder.transform(), {0, 0.12f, -0.3f});
    box(back, {0.6f, 0.24f, 0.05f}, metal);
    GameObject& spawn = rt.createObject("BallSpawnPosition", &holder.transform());
    spawn.transform().setLocalPosition({0, 0.3f, 0});

    GameObject& ball = rt.createObject(std::string(CheckForSteelBall::kBallName), ballParent);
    ball.transform().setPosition(spawn.transform().position());
    auto& sphere = ball.addComponent<SphereCollider>();
    sphere.radius = 0.2f;
    GameObject& ballView = rt.createObject("BallMesh", &ball.transform());
    ballView.transform().setLocalScale({0.4f, 0.4f, 0.4f});
    ballView.addComponent<MeshRenderer>(Mesh::primitiveMesh(PrimitiveType::Sphere),
                                        makeMaterial("Steel", ShaderKind::Lit, Color{0.8f, 0.82f, 0.85f, 1}));
    Rigidbody& body = ball.addComponent<Rigidbody>();
    body.setMass(0.5f);
    ball.addComponent<SteelBall>();

    auto& check = holder.addComponent<CheckForSteelBall>();
    check.RightCurves = &right;
    check.LeftCurves = &left;
    check.SteelRigidBody = &body;

    rig.MetalBall = &ball;
    rig.BallBalancer = &holder;
    rig.Steelball = &body;
    rig.BallSpawnPosition = &spawn;
    if (camera) {
        GameObject& cam = rt.createObject("SteelBall_Camera");
        auto& view = cam.addComponent<Camera>();
        // Drawn after the chase camera, so while both run in the difficult mode this picture is seen.
        view.depth = 1;
        auto& group = cam.addComponent<SteelBallCamera>();
        group.MainCamera = &view;
        group.targets = {&bikeBody, &ball};
        // Beside the bike and a little behind, like the chase camera, looking at the road ahead of it. The
        // view keeps the direction it is built with, and the smoothing lags the bike by its speed times
        // smoothTime: a short smoothTime keeps that lag near a metre, so the bike stays left of the middle
        // with the road it rides toward in view, at every speed.
        group.offset = {12, 4, -2};
        group.smoothTime = 0.1f;
        // From this far back a view narrower than this shows the tray and not the road ahead.
        group.maxZoom = 45;
        cam.transform().setPosition(bikeBody.transform().position() + group.offset);
        cam.transform().lookAt(bikeBody.transform().position() + Vec3{0, 1, 6});
        rig.SteelBall_Camera = &cam;
    }
    return rig;
}

}  // namespace rr::game
