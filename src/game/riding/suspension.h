#pragma once
// One wheel's spring and damper, pushing the wheel and the frame apart along the frame's up axis at the
// axle. The joint keeps the wheel on its slide and limits the travel; this carries the weight.
#include "engine/core/object.h"

namespace rr {
class Rigidbody;
}

namespace rr::game {

class WheelSuspension : public Component {
    RR_COMPONENT(WheelSuspension)
public:
    Ref<Rigidbody> frame, wheel;
    Vec3 anchor;         // the axle's rest place in the frame's local space
    float spring = 0;    // N/m
    float damper = 0;    // N s/m

    /// How far the wheel sits above its rest place, along the frame's up axis (m).
    float compression() const;

protected:
    void fixedUpdate() override;
};

}  // namespace rr::game
