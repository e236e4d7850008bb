/*
 * Each fixed step turns the wheel's offset and relative speed along the frame's up axis into equal
 * and opposite forces on wheel and frame.
 */
#include "game/riding/suspension.h"

#include "engine/physics/rigidbody.h"

namespace rr::game {

RR_DESCRIBE(WheelSuspension, Component) {
    d.ref("frame", &WheelSuspension::frame)
        .ref("wheel", &WheelSuspension::wheel)
        .field("spring", &WheelSuspension::spring)
        .field("damper", &WheelSuspension::damper)
        .get("compression", [](const WheelSuspension& s) { return s.compression(); });
}

float WheelSuspension::compression() const {
    if (!frame || !wheel) return 0;
    const Transform& f = frame->transform();
    return dot(wheel->position() - f.transformPoint(anchor), f.up());
}

void WheelSuspension::fixedUpdate() {
    if (!frame || !wheel || frame->isKinematic()) return;
    const Transform& f = frame->transform();
    const Vec3 up = f.up();
    const Vec3 axle = f.transformPoint(anchor);
    const float x = dot(wheel->position() - axle, up);
    // The frame's velocity is taken at the axle, so its rotation is damped too.
    const float v = dot(wheel->velocity() - frame->pointVelocity(axle), up);
    // Signed: with spring 20000, x 0.05 and v 0, the frame gets 1000 N up; below rest, x pulls it
    // down.
    const Vec3 push = up * (spring * x + damper * v);
    wheel->addForce(-push, ForceMode::Force);
    frame->addForceAtPosition(push, axle, ForceMode::Force);
}

}  // namespace rr::game
