#pragma once
// A camera zone on a course: the front wheel entering it moves the chase camera to another distance
// and height.
#include "engine/core/object.h"

namespace rr::game {

class CameraFollowPrototype;

class SetCameraDistance : public Component {
    RR_COMPONENT(SetCameraDistance)
public:
    /// Preset 0..5; any other number keeps the zone's own `newOffset`.
    int myDistance = 0;
    Ref<CameraFollowPrototype> cameraFollowPrototype;
    Vec3 newOffset;
    Vec3 newLookOffset{0, 2, 0};

    /// The follow offset of preset `n`, or nothing outside 0..5.
    static bool preset(int n, Vec3& out);

    void onTriggerEnter(Collider& other) override;

protected:
    void start() override;
};

}  // namespace rr::game
