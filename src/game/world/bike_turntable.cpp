/*
 * Builds a showcase from engine objects: a stand, a spinning turntable and a camera under one
 * root. The returned struct only points at the objects and owns none of them.
 */
#include "game/world/bike_turntable.h"

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/world/motion_props.h"

namespace rr::game {

GameObject& buildBikeStand(Runtime& rt, Transform* parent, const std::string& name) {
    GameObject& stand = rt.createObject(name, parent);
    // Offset and y scale belong together: the cylinder reaches 1 above its middle before scaling,
    // so its top lies at -0.05 + 1 × 0.05 = 0. A thicker stand needs an equally larger offset.
    stand.transform().setLocalPosition({0, -0.05f, 0});
    stand.transform().setLocalScale({2.6f, 0.05f, 2.6f});
    stand.addComponent<MeshRenderer>(Mesh::primitiveMesh(PrimitiveType::Cylinder),
                                     makeMaterial(name, ShaderKind::Lit, {0.25f, 0.26f, 0.3f, 1}));
    return stand;
}

BikeTurntable buildBikeTurntable(Runtime& rt, Transform* parent, const std::string& name, Vec3 position,
                                 const std::string& cameraName, Color background, Vec3 aim) {
    BikeTurntable out;
    GameObject& root = rt.createObject(name, parent);
    root.transform().setPosition(position);
    out.root = &root;
    buildBikeStand(rt, &root.transform(), "Stand");
    GameObject& turntable = rt.createObject("Turntable", &root.transform());
    auto& spin = turntable.addComponent<rotation>();
    spin.y = true;
    spin.speed = 30;
    out.turntable = &turntable;
    GameObject& cam = rt.createObject(cameraName, &root.transform());
    const Vec3 eye{3.6f, 1.6f, 3.6f};
    cam.transform().setLocalPosition(eye);
    // `aim` and `eye` are both relative to the root; the default aim gives the direction (-3.6,
    // -1.1, -3.6). It is set as a world rotation, so it fits as long as the root is not rotated.
    cam.transform().setRotation(Quat::lookRotation(aim - eye));
    auto& view = cam.addComponent<Camera>();
    view.clearFlags = CameraClear::SolidColor;
    view.backgroundColor = background;
    view.fieldOfView = 45;
    view.depth = 1;
    out.camera = &cam;
    return out;
}

}  // namespace rr::game
