#pragma once
// The difficult mode's group camera: keeps the bike and the steel ball in view, zooming out as they
// drift apart.
#include <vector>

#include "engine/core/object.h"

namespace rr {
class Camera;
}

namespace rr::game {

class SteelBallCamera : public Component {
    RR_COMPONENT(SteelBallCamera)
public:
    Ref<Camera> MainCamera;
    std::vector<Ref<GameObject>> targets;
    Vec3 offset;
    float smoothTime = 0.5f;
    Vec3 Velocity;
    // Fields of view in degrees: widest (minZoom) once the targets are zoomLimiter apart.
    float minZoom = 60;
    float maxZoom = 10;
    float zoomLimiter = 50;

protected:
    void lateUpdate() override;
};

}  // namespace rr::game
