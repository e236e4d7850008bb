/*
 * Rewrites the whole velocity each physics step, so neither gravity nor bumps can build up speed
 * between steps.
 */
#include "game/world/prop_course_rider.h"

#include "engine/physics/rigidbody.h"

namespace rr::game {

RR_DESCRIBE(PropCourseRider, Component) {
    d.field("speed", &PropCourseRider::speed);
}

void PropCourseRider::fixedUpdate() {
    if (auto* rb = gameObject().getComponent<Rigidbody>()) rb->setVelocity({0, 0, speed});
}

}  // namespace rr::game
