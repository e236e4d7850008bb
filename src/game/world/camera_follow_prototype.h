#pragma once
// The chase camera of the gameplay scene: follows the bike (or the thrown rider) at an offset, looks at
// it, and widens its view while the bike moves fast.
#include "engine/core/object.h"
#include "engine/core/tween.h"

namespace rr {
class Camera;
}

namespace rr::game {

class CameraFollowPrototype : public Component {
    RR_COMPONENT(CameraFollowPrototype)
public:
    Ref<GameObject> target;
    bool canFollow = true;
    Vec3 offset;
    Vec3 LookAtOffset;
    Ref<Camera> mainCamera;
    float smoothSpeed = 65;

    /// Moves the follow offset to `to` over `duration` seconds (camera zones, the level clear).
    Tween tweenOffset(Vec3 to, float duration);
    Tween tweenLookAtOffset(Vec3 to, float duration);

protected:
    void start() override;
    void lateUpdate() override;
};

/// Tweens a camera's field of view.
Tween doFieldOfView(Camera& cam, float to, float duration);

}  // namespace rr::game
