/*
 * Frames a group of targets by easing this object toward their midpoint plus an offset, and by
 * widening the lens as they spread apart. Each late update gathers the live targets' positions,
 * bounds them in a box, and drives the field of view and the position from that box. The position
 * damping carries its speed between frames in Velocity.
 */
#include "game/world/steel_ball_camera.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/render/camera.h"

namespace rr::game {

RR_DESCRIBE(SteelBallCamera, Component) {
    d.ref("MainCamera", &SteelBallCamera::MainCamera)
        .ref("targets", &SteelBallCamera::targets)
        .field("offset", &SteelBallCamera::offset)
        .field("smoothTime", &SteelBallCamera::smoothTime)
        .field("Velocity", &SteelBallCamera::Velocity)
        .field("minZoom", &SteelBallCamera::minZoom)
        .field("maxZoom", &SteelBallCamera::maxZoom)
        .field("zoomLimiter", &SteelBallCamera::zoomLimiter);
}

void SteelBallCamera::lateUpdate() {
    // A target whose object is gone (a ball left behind by a reload) drops out of the group.
    std::vector<Vec3> points;
    for (const Ref<GameObject>& t : targets)
        if (t) points.push_back(t->transform().position());
    if (points.empty()) return;

    Vec3 lo = points.front(), hi = points.front();
    for (Vec3 p : points)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    const float dt = float(runtime().time().deltaTime);
    if (MainCamera) {
        const float spread = hi.x - lo.x;
        // Only the x distance counts. With the default fields, targets 25 apart give 25 / 50 =
        // 0.5, so the goal is 35 degrees.
        const float goal = lerp(maxZoom, minZoom, zoomLimiter > 0 ? spread / zoomLimiter : 1.f);
        // The clamp keeps a frame longer than a second from overshooting the goal.
        MainCamera->fieldOfView += (goal - MainCamera->fieldOfView) * std::clamp(dt, 0.f, 1.f);
    }
    const Vec3 centre = points.size() == 1 ? points.front() : (lo + hi) * 0.5f;
    transform().setPosition(smoothDamp(transform().position(), centre + offset, Velocity, smoothTime,
                                       std::numeric_limits<float>::infinity(), dt));
}

}  // namespace rr::game
