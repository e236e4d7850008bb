/*
 * Turns the front wheel's entry into a trigger into a pair of camera tweens, one for the follow
 * offset and one for the look-at offset. The offset comes from a fixed table or from the zone
 * itself.
 */
#include "game/world/set_camera_distance.h"

#include <array>

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/course.h"
#include "game/world/camera_follow_prototype.h"

namespace rr::game {

RR_DESCRIBE(SetCameraDistance, Component) {
    d.category(kCourseComponent);
    d.field("myDistance", &SetCameraDistance::myDistance)
        .ref("cameraFollowPrototype", &SetCameraDistance::cameraFollowPrototype)
        .field("newOffset", &SetCameraDistance::newOffset)
        .field("newLookOffset", &SetCameraDistance::newLookOffset);
}

bool SetCameraDistance::preset(int n, Vec3& out) {
    // Preset 4 drops the camera below and ahead of the bike for the big jumps.
    static constexpr std::array<Vec3, 6> kPresets = {
        Vec3{20, 5, -10}, Vec3{25, 5, -15}, Vec3{35, 5, -9}, Vec3{40, 5, -13}, Vec3{65, -27, 40}, Vec3{56, 5, -13},
    };
    // A refused number leaves `out` untouched, which callers may rely on to keep a value of their
    // own.
    if (n < 0 || n >= int(kPresets.size())) return false;
    out = kPresets[size_t(n)];
    return true;
}

void SetCameraDistance::start() {
    // Hides only the zone's marker mesh and its first child; this object stays active, so its
    // trigger keeps working.
    if (auto* mesh = gameObject().getComponent<MeshRenderer>()) mesh->setEnabled(false);
    if (transform().childCount() > 0) transform().child(0).gameObject().setActive(false);
}

void SetCameraDistance::onTriggerEnter(Collider& other) {
    newLookOffset = Vec3{0, 2, 0};
    if (!other.gameObject().compareTag("FrontWheel")) return;
    // The result can be ignored: myDistance 2 stores {35, 5, -9}, while 6 leaves newOffset as it
    // was set on the zone.
    preset(myDistance, newOffset);
    if (!cameraFollowPrototype) return;
    cameraFollowPrototype->tweenOffset(newOffset, 1);
    cameraFollowPrototype->tweenLookAtOffset(newLookOffset, 1);
    runtime().log().info("Set Camera distance Called");
}

}  // namespace rr::game
