#include "game/world/physics_props.h"

#include "engine/core/runtime.h"
#include "engine/core/tween.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/content/course.h"
#include "game/core/game_platform.h"
#include "game/core/race_run.h"
#include "game/world/world_util.h"

namespace rr::game {

RR_DESCRIBE(DestroyableBox, Component) {
    d.category(kCourseComponent);
    d.ref("allChilds", &DestroyableBox::allChilds)
        .op("EnableAllChildsRigidBody", &DestroyableBox::EnableAllChildsRigidBody);
}

void DestroyableBox::start() {
    for (const Ref<Rigidbody>& rb : allChilds)
        if (rb) rb->setIsKinematic(true);
}

void DestroyableBox::EnableAllChildsRigidBody() {
    for (const Ref<Rigidbody>& rb : allChilds)
        if (rb) rb->setIsKinematic(false);
    // Every touch starts its own clean-up; the first to finish takes the pieces away.
    startRoutine(clearPieces());
}

Routine DestroyableBox::clearPieces() {
    co_await waitSeconds(3.5);
    for (const Ref<Rigidbody>& rb : allChilds)
        if (rb) rb->gameObject().setActive(false);
}

RR_DESCRIBE(EnableRigidBody, Component) {
    d.category(kCourseComponent);
    d.ref("parent", &EnableRigidBody::parent);
}

void EnableRigidBody::onCollisionEnter(const Collision&) {
    if (parent) parent->EnableAllChildsRigidBody();
}

RR_DESCRIBE(FallingBall, Component) {
    d.category(kCourseComponent);
    d.ref("rg", &FallingBall::rg).field("fallingSpeed", &FallingBall::fallingSpeed);
}

void FallingBall::start() {
    hideZoneMarkers(*this, false);
}

void FallingBall::onTriggerExit(Collider& other) {
    if (!other.gameObject().compareTag("FrontWheel")) return;
    runtime().log().info("Falling Ball: " + other.gameObject().name);
    if (!rg) return;
    rg->setIsKinematic(false);
    rg->addForce({0, fallingSpeed, 0});
}

void FallingBall::update() {
    // A key for trying the drop while building a course.
    if (!runtime().input().pressed(Key::G) || !rg || !GamePlatform::current().devKeys()) return;
    rg->setIsKinematic(false);
    rg->addRelativeForce({0, fallingSpeed, 0}, ForceMode::Impulse);
}

RR_DESCRIBE(Goldcoin, Component) { d.category(kCourseComponent); }

void Goldcoin::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    // The collider goes off at once, so the coin cannot pay again while it shrinks; several rider
    // colliders entering in the same step are turned away here too.
    Collider* own = gameObject().getComponent<SphereCollider>();
    if (!own) own = gameObject().getComponent<Collider>();
    if (!own || !own->enabled()) return;
    own->setEnabled(false);
    GameObject* coin = &gameObject();
    runtime().tweens().delayedCall(this, 2, [coin] { coin->runtime().destroy(*coin); });
    doScale(transform(), 0, 0.125f).setEase(Ease::InBack);
    if (RaceRun* run = RaceRun::current.get()) run->coinCollected(runtime().random().range(10, 20));
}

}  // namespace rr::game
