/*
 * Lays out a straight test course along the z axis, with each prop placed beside, on or over the
 * road and most of them set off by a trigger box a little before or around them. The materials are
 * made first because several objects share them; the rider, camera and environment manager follow,
 * then the props in order of distance. Each zone gets its behaviour as a component, and the object
 * it acts on is handed over as a pointer straight afterwards. The returned struct holds plain
 * pointers to objects created through the runtime, for callers that want to watch or drive them.
 */
#include "game/scenes/prop_course.h"

#include <string>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "game/core/palette.h"
#include "game/core/ui_build.h"
#include "game/scenes/world_build.h"
#include "game/world/camera_follow_prototype.h"
#include "game/world/environment.h"
#include "game/world/motion_props.h"
#include "game/world/physics_props.h"
#include "game/world/prop_course_rider.h"
#include "game/world/zone_props.h"

namespace rr::game {

namespace {

using build::shape;

/// A trigger box across the road, `depth` long; with `marker`, also the authoring mesh that some zones
/// hide when they start.
GameObject& zone(Runtime& rt, const std::string& name, float z, float depth = 2,
                 const MaterialRef& marker = nullptr) {
    // The scale carries the size: 4 high and centred at y 2, the box stands on the ground, and 8
    // wide it reaches one unit past each edge of the 6-wide road. With the default depth a zone at
    // z 20 covers 19 to 21.
    GameObject& go = rt.createObject(name);
    go.transform().setPosition({0, 2, z});
    go.transform().setLocalScale({8, 4, depth});
    if (marker) go.addComponent<MeshRenderer>(Mesh::primitiveMesh(PrimitiveType::Box), marker);
    auto& box = go.addComponent<BoxCollider>();
    box.setIsTrigger(true);
    return go;
}

}  // namespace

PropCourse buildPropCourse(Runtime& rt) {
    PropCourse c;
    RenderWorld& world = rt.service<RenderWorld>();
    // The same colour is given to the camera background below, so that distant objects fade into
    // the backdrop instead of showing as silhouettes against it.
    world.settings.fogColor = {0.62f, 0.64f, 0.66f, 1};
    world.settings.fogDensity = 0.02f;

    auto ground = world.createMaterial("Ground", ShaderKind::Lit, {0.55f, 0.62f, 0.42f, 1});
    ground->setMainTexture("dirt");
    // Shared by the road, the barrier and the colour-return zone. A texture change on this
    // material therefore shows on both the road and the barrier.
    auto ramps = world.createMaterial("Ramps", ShaderKind::Lit, {1, 0.62f, 0.25f, 1});
    ramps->setMainTexture("checker");
    auto marker = world.createMaterial("ZoneMarker", ShaderKind::Transparent, {0.2f, 1, 0.3f, 0.3f});
    auto metal = world.createMaterial("Metal", ShaderKind::Lit, {0.8f, 0.82f, 0.85f, 1});
    auto crateMat = world.createMaterial("Crate", ShaderKind::Lit, {0.95f, 0.8f, 0.6f, 1});
    crateMat->setMainTexture("wood");
    auto gold = world.createMaterial("Gold", ShaderKind::Lit, palette::kGold);
    // The two wall materials have the same red, green and blue and differ in alpha, 1 against
    // 0.25, so swapping them changes how solid the wall looks and not its hue.
    auto opaque = world.createMaterial("Wall", ShaderKind::Lit, {0.5f, 0.45f, 0.6f, 1});
    auto glass = world.createMaterial("WallSeeThrough", ShaderKind::Transparent, {0.5f, 0.45f, 0.6f, 0.25f});
    auto stadiumMat = world.createMaterial("Stadium", ShaderKind::Lit, {0.3f, 0.35f, 0.5f, 1});
    auto greyPass = world.createMaterial("GreyscaleMaterial", ShaderKind::Greyscale);

    GameObject& sun = rt.createObject("DirectionalLight");
    sun.addComponent<Light>();
    // The collider's size is multiplied by the object's scale: 10 by 10 under a scale of 8 and 16
    // gives 80 by 160, which reaches from z -20 to 140 and so lies under the whole course.
    shape(rt, "Ground", PrimitiveType::Plane, ground, {0, 0, 60}, {8, 1, 16})
        .addComponent<BoxCollider>()
        .size = {10, 0.01f, 10};
    // The box is 0.04 thick and centred at 0.02, so its top lies just above the ground plane and
    // the two surfaces don't flicker through each other.
    shape(rt, "Road", PrimitiveType::Box, ramps, {0, 0.02f, 60}, {6, 0.04f, 150});
    GameObject& stadium = rt.createObject("StadiumEnvironment");
    // The low bit of i picks the side and i / 2 the row: i = 3 gives x 14 and z 60. Having one
    // parent lets the environment manager hold the six stands as a single object.
    for (int i = 0; i < 6; ++i)
        shape(rt, "Stand", PrimitiveType::Box, stadiumMat,
              {float(i % 2 ? 14 : -14), 3, float(i / 2) * 50 + 10}, {4, 6, 40}, {}, &stadium.transform());

    // The rider: a front wheel and a body that the zones tell apart by tag.
    GameObject& rider = rt.createObject("FrontWheel");
    rider.tag = "FrontWheel";
    rider.transform().setPosition({0, 0.6f, -6});
    rider.addComponent<SphereCollider>().radius = 0.4f;
    // The body sits 0.8 behind the wheel, so the wheel is the first of the two tagged colliders to
    // enter a zone. Both belong to the one rigidbody on the parent.
    GameObject& body = shape(rt, "RiderBody", PrimitiveType::Capsule, metal, {0, 0.9f, -0.8f},
                             {0.5f, 0.6f, 0.5f}, {}, &rider.transform());
    body.tag = "Player";
    body.addComponent<CapsuleCollider>();
    auto& riderBody = rider.addComponent<Rigidbody>();
    // Without gravity and with y frozen the rider keeps its height of 0.6, where the 0.4 wheel
    // clears the road; frozen rotation stops it from tipping over when it meets the crate.
    riderBody.useGravity = false;
    riderBody.setMass(200);
    riderBody.setConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
    rider.addComponent<PropCourseRider>();
    c.rider = &rider;

    GameObject& camObj = rt.createObject("MainCamera");
    camObj.tag = "MainCamera";
    auto& cam = camObj.addComponent<Camera>();
    cam.fieldOfView = 50;
    cam.farClipPlane = 500;
    cam.backgroundColor = world.settings.fogColor;
    auto& grey = camObj.addComponent<Greyscale>();
    grey.mat = greyPass;
    auto& follow = camObj.addComponent<CameraFollowPrototype>();
    follow.target = &rider;
    follow.mainCamera = &cam;
    follow.offset = {9, 5, -9};
    follow.LookAtOffset = {0, 1, 2};
    // Starting the camera at its follow offset, here {9, 5.6, -15}, spares the first frames a
    // sweep across the scene.
    camObj.transform().setPosition(rider.transform().position() + follow.offset);
    c.camera = &camObj;

    GameObject& canvas = build::canvas(rt, "Canvas");
    // Fully transparent at the start and large enough to cover the screen. It takes no raycasts,
    // since an invisible image of this size would otherwise swallow presses meant for what lies
    // beneath.
    ui::Image& white = build::image(rt, "Whitefade", canvas, {0, 0}, {4000, 4000}, Color{1, 1, 1, 0});
    white.raycastTarget = false;

    auto& env = rt.createObject("EnvironmentManager").addComponent<EnvironmentManager>();
    env.StadiumEnvironment = &stadium;
    env.greyscale = &grey;
    env.MainCamera = &cam;
    env.DirectionalLight = &sun;
    c.environment = &env;

    // Coins at 10 m.
    for (int i = 0; i < 3; ++i) {
        GameObject& coin = shape(rt, "Goldcoin", PrimitiveType::Cylinder, gold, {0, 1, 10 + 2.f * float(i)},
                                 {0.8f, 0.06f, 0.8f});
        // The thin cylinder lies flat by default; a quarter turn about x stands it on its edge
        // like a coin.
        coin.transform().setEulerAngles({90, 0, 0});
        auto& trigger = coin.addComponent<SphereCollider>();
        trigger.setIsTrigger(true);
        coin.addComponent<Goldcoin>();
        auto& spin = coin.addComponent<rotation>();
        spin.z = true;
        spin.speed = 180;
    }

    // A flame thrower beside the road, switched on as the front wheel reaches 20 m.
    GameObject& thrower =
        shape(rt, "FlameThrower", PrimitiveType::Cylinder, metal, {-3.5f, 1.5f, 26}, {0.5f, 0.6f, 0.5f});
    GameObject& nozzle = rt.createObject("Flames", &thrower.transform());
    // The offset is in the thrower's scaled space: 0.7 times the y scale of 0.6 puts the nozzle
    // 0.42 above the thrower's centre.
    nozzle.transform().setLocalPosition({0, 0.7f, 0});
    nozzle.transform().setLocalEulerAngles({-90, 0, 0});
    auto& flames =
        build::flameJet(nozzle, {.rate = 0, .lifetime = 0.6f, .speed = 6, .size = 0.8f, .endSize = 0.3f, .cone = 10});
    thrower.addComponent<DoRotate>().flameThrowr = &flames;
    // The zone lies 6 units before the thrower, so the flames have time to build up before the
    // rider is beside them.
    auto& flameZone = zone(rt, "FlameZone", 20).addComponent<SetSceneObject>();
    flameZone.SceneObject = &thrower;
    flameZone.status = true;
    c.flameThrower = &thrower;
    auto& windmill = shape(rt, "Windmill", PrimitiveType::Box, metal, {4, 3, 26}, {0.3f, 4, 0.3f})
                         .addComponent<rotation>();
    windmill.z = true;
    windmill.speed = 90;

    // A wall between the camera and the road that turns see-through while the rider passes it.
    GameObject& wall = shape(rt, "GlassWall", PrimitiveType::Box, opaque, {4, 2, 40}, {0.3f, 4, 8});
    // Ten deep against the wall's eight, the zone covers z 35 to 45 and the wall 36 to 44, which
    // leaves a unit of margin at either end.
    auto& seeThrough = zone(rt, "WallZone", 40, 10).addComponent<TransparentObject>();
    seeThrough.Mesh = wall.getComponent<MeshRenderer>();
    seeThrough.OpaqueMaterial = opaque;
    seeThrough.TransparentMaterial = glass;
    c.glassWall = &wall;

    // A crate of eight pieces on the road at 52 m.
    GameObject& crate = rt.createObject("Crate");
    auto& box = crate.addComponent<DestroyableBox>();
    for (int i = 0; i < 8; ++i) {
        // The index is read as three bits: x from i % 2, z from the next bit, y from i / 4. For i
        // = 5 the piece is at {0.35, 1.06, 52}. The step of 0.7 against a size of 0.68 leaves a
        // gap, so neighbouring colliders don't start out overlapping.
        Vec3 at{float(i % 2) * 0.7f - 0.35f, 0.36f + float(i / 4) * 0.7f, 52 + float((i / 2) % 2) * 0.7f};
        GameObject& piece = shape(rt, "CratePiece", PrimitiveType::Box, crateMat, at, {0.68f, 0.68f, 0.68f}, {},
                                  &crate.transform());
        piece.addComponent<BoxCollider>();
        auto& rb = piece.addComponent<Rigidbody>();
        rb.setMass(5);
        // The link goes both ways: each piece knows its box, and the box lists the bodies of its
        // pieces. A piece added here needs both.
        piece.addComponent<EnableRigidBody>().parent = &box;
        box.allChilds.push_back(&rb);
    }
    c.crate = &box;

    // Swinging, rocking and pulsing blocks beside the road, and an obstacle that springs up.
    GameObject& swing = shape(rt, "Swing", PrimitiveType::Box, metal, {-4, 1.5f, 66}, {1, 1, 1});
    auto& lrm = swing.addComponent<LeftRightMove>();
    lrm.Yspeed = 3;
    auto& rock = shape(rt, "Rocker", PrimitiveType::Box, metal, {4, 1.5f, 70}, {2, 0.3f, 2})
                     .addComponent<LeftRightRotate>();
    rock.delta = 25;
    rock.Zspeed = 2;
    auto& pulse = shape(rt, "Pulse", PrimitiveType::Sphere, gold, {-4, 1.5f, 74}, {1, 1, 1})
                      .addComponent<LeftRightScale>();
    pulse.delta = 0.3f;
    pulse.Xspeed = pulse.Yspeed = pulse.Zspeed = 4;
    GameObject& raised = shape(rt, "Barrier", PrimitiveType::Box, ramps, {4, 1, 80}, {2, 2, 0.5f});
    zone(rt, "BarrierZone", 76, 2, marker).addComponent<AutoMove>().ObjectToRotate = &raised;

    // A ball that drops behind the rider.
    GameObject& ball =
        shape(rt, "FallingBallBody", PrimitiveType::Sphere, metal, {0, 7, 90}, {1.5f, 1.5f, 1.5f});
    ball.addComponent<SphereCollider>();
    auto& ballBody = ball.addComponent<Rigidbody>();
    // Kinematic keeps gravity from pulling the ball down from y 7 before the zone has been
    // reached.
    ballBody.setIsKinematic(true);
    auto& drop = zone(rt, "FallingBall", 88, 2, marker).addComponent<FallingBall>();
    drop.rg = &ballBody;
    drop.fallingSpeed = -200;
    c.fallingBall = &ball;

    // The colours come back at 110 m.
    auto& colours = zone(rt, "ReturnColors", 110).addComponent<ReturnColors>();
    colours.rampsMaterial = ramps;
    colours.newTexture = "stripes";
    colours.Whitefade = &white;
    return c;
}

}  // namespace rr::game
