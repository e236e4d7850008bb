/*
 * Moves the chase camera once per late update. lateUpdate() eases the field of view and the
 * position, then adds the shake and turns to the target. The offsets are read afresh each frame,
 * so the tweens steer the camera just by changing them.
 */
#include "game/world/camera_follow_prototype.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/core/game_settings.h"
#include "game/riding/bike_controller.h"

namespace rr::game {

RR_DESCRIBE(CameraFollowPrototype, Component) {
    d.ref("target", &CameraFollowPrototype::target)
        .ref("mainCamera", &CameraFollowPrototype::mainCamera)
        .field("canFollow", &CameraFollowPrototype::canFollow)
        .field("offset", &CameraFollowPrototype::offset)
        .field("LookAtOffset", &CameraFollowPrototype::LookAtOffset)
        .field("smoothSpeed", &CameraFollowPrototype::smoothSpeed);
}

void CameraFollowPrototype::start() {
    // Both values are set again here, so anything assigned before start() does not last.
    canFollow = true;
    smoothSpeed = 65;
}

void CameraFollowPrototype::lateUpdate() {
    if (!target) return;
    const Vec3 goal = target->transform().position();
    if (canFollow) {
        if (mainCamera) {
            float wideView = 50;
            if (BikeController* bike = BikeController::instance.get(); bike && bike->MainRigidbody) {
                Vec3 v = bike->MainRigidbody->velocity();
                // Vertical speed counts in both directions, forward speed only along +z: v.y = -6
                // or v.z = 26 widens the view to 65, while v.z = -30 leaves it at 50.
                if (v.y < -5 || v.y > 5 || v.z > 25) wideView = 65;
            }
            // A fixed factor per frame, not per second: the widening is quicker at high frame rates.
            float t = std::clamp(float(Time::kFixedDeltaTime), 0.f, 1.f);
            mainCamera->fieldOfView += (wideView - mainCamera->fieldOfView) * t;
        }
        // The clamp keeps a long frame from overshooting. With smoothSpeed 65, a frame of 1/60 s
        // gives 1.08, cut to 1, so the camera lands on its goal; 1/120 s gives about 0.54 of the
        // way.
        float s = std::clamp(smoothSpeed * float(runtime().time().deltaTime), 0.f, 1.f);
        Vec3 p = transform().position();
        transform().setPosition(p + (goal + offset - p) * s);
    }
    // Added after the easing, so it is not smoothed away, and before lookAt, so the shaken camera
    // still faces the target. Unscaled time lets the shake run independently of the time scale.
    transform().setPosition(transform().position() + runtime().service<CameraShake>().offset(runtime().time().unscaledTime));
    transform().lookAt(goal + LookAtOffset, Vec3::up());
}

Tween CameraFollowPrototype::tweenOffset(Vec3 to, float duration) {
    return runtime().tweens().to<Vec3>(
        this, &offset, [this] { return offset; }, [this](const Vec3& v) { offset = v; }, to, duration);
}

Tween CameraFollowPrototype::tweenLookAtOffset(Vec3 to, float duration) {
    return runtime().tweens().to<Vec3>(
        this, &LookAtOffset, [this] { return LookAtOffset; }, [this](const Vec3& v) { LookAtOffset = v; }, to,
        duration);
}

Tween doFieldOfView(Camera& cam, float to, float duration) {
    // The getter and setter hold a plain pointer, so the camera must live as long as the tween
    // uses them.
    Camera* c = &cam;
    return cam.runtime().tweens().to<float>(
        c, &c->fieldOfView, [c] { return c->fieldOfView; }, [c](const float& v) { c->fieldOfView = v; }, to,
        duration);
}

}  // namespace rr::game
