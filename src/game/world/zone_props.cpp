/*
 * Course trigger zones that change another object when a collider with the right tag enters. Most
 * work in two steps: start puts the target in its waiting state, and the trigger callback switches
 * it to the other. The zones keep no shared state; they reach their targets through references set
 * in the level data. The helpers at the top serve the trigger tests and the authoring operations.
 */
#include "game/world/zone_props.h"

#include "engine/core/runtime.h"
#include "engine/core/tween.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/course.h"
#include "game/core/show.h"
#include "game/core/sound_manager.h"
#include "game/world/world_util.h"

namespace rr::game {

namespace {
bool isPlayer(const Collider& c) {
    return c.gameObject().compareTag("Player");
}

// The prefix goes in front of whatever the name is now, so two runs on "Box" with "Auto Move "
// give "Auto Move Auto Move Box". An empty reference is skipped.
void prefixName(const Ref<GameObject>& target, std::string_view prefix) {
    if (target) target->name = std::string(prefix) + target->name;
}

// Makes the target a sibling of the zone, not its child, so deactivating or moving the zone does
// not carry the target with it.
void moveUnderOwnParent(const Ref<GameObject>& target, const Component& zone) {
    if (target) target->transform().setParent(zone.transform().parent(), true);
}
}  // namespace

RR_DESCRIBE(AutoMove, Component) {
    d.category(kCourseComponent);
    d.ref("ObjectToRotate", &AutoMove::ObjectToRotate)
        .field("x", &AutoMove::x)
        .field("y", &AutoMove::y)
        .field("z", &AutoMove::z)
        .field("startingPosition", &AutoMove::startingPosition)
        .op("RenameObject", &AutoMove::RenameObject)
        .op("SetParetnChildIndex", &AutoMove::SetParetnChildIndex);
}

void AutoMove::start() {
    hideZoneMarkers(*this);
    if (!ObjectToRotate) return;
    collidersFollow(*ObjectToRotate);
    Transform& t = ObjectToRotate->transform();
    // The rest position has to be read before the tweens below start to change it, since
    // onTriggerEnter returns the obstacle to it. This overwrites whatever value the level data
    // held.
    startingPosition = t.localPosition();
    // The three axes are independent, so several flags can send the obstacle off diagonally. With
    // the defaults only y is set, and the obstacle leaves along its parent's y axis within the
    // first second.
    if (x) doLocalMoveX(t, -1000, 1);
    if (y) doLocalMoveY(t, -1000, 1);
    if (z) doLocalMoveZ(t, 100, 1);
}

void AutoMove::onTriggerEnter(Collider& other) {
    if (!isPlayer(other) || !ObjectToRotate) return;
    playSound(SoundEffect::Whoosh);
    // A quarter of a second for the way back, against one second for the way out. The target is
    // the full saved position, so one call covers whichever axes were moved.
    doLocalMove(ObjectToRotate->transform(), startingPosition, 0.25f);
}

void AutoMove::RenameObject() {
    prefixName(ObjectToRotate, "Auto Move ");
}
void AutoMove::SetParetnChildIndex() {
    moveUnderOwnParent(ObjectToRotate, *this);
}

RR_DESCRIBE(AutoRotate, Component) {
    d.category(kCourseComponent);
    d.ref("ObjectToRotate", &AutoRotate::ObjectToRotate)
        .field("newRotation", &AutoRotate::newRotation)
        .op("RenameObject", &AutoRotate::RenameObject)
        .op("SetParetnChildIndex", &AutoRotate::SetParetnChildIndex);
}

void AutoRotate::start() {
    hideZoneMarkers(*this);
    if (ObjectToRotate) collidersFollow(*ObjectToRotate);
}

void AutoRotate::onTriggerEnter(Collider& other) {
    // The end angle is the same on every entry, and there is no exit handler, so the obstacle
    // stays turned after the rider has left.
    if (isPlayer(other) && ObjectToRotate) doLocalRotate(ObjectToRotate->transform(), newRotation, 0.5f);
}

void AutoRotate::RenameObject() {
    prefixName(ObjectToRotate, "Auto Rotate ");
}
void AutoRotate::SetParetnChildIndex() {
    moveUnderOwnParent(ObjectToRotate, *this);
}

RR_DESCRIBE(SetSceneObject, Component) {
    d.category(kCourseComponent);
    d.ref("SceneObject", &SetSceneObject::SceneObject)
        .field("status", &SetSceneObject::status)
        .field("playSound", &SetSceneObject::playSound)
        .field("audioClipIndex", &SetSceneObject::audioClipIndex);
}

void SetSceneObject::start() {
    // The opposite state is applied first so that the trigger has something to change: with status
    // true the object is hidden until the wheel arrives, with status false it is visible until
    // then.
    show(SceneObject, !status);
}

void SetSceneObject::onTriggerEnter(Collider& other) {
    // Tests for the front wheel and not for the "Player" tag as the other zones do, so the switch
    // happens at the moment the wheel arrives.
    if (!other.gameObject().compareTag("FrontWheel")) return;
    show(SceneObject, status);
    // The qualifier is needed because the member playSound hides the function of the same name
    // inside this class.
    if (playSound) game::playSound(audioClipIndex);
}

RR_DESCRIBE(TransparentObject, Component) {
    d.category(kCourseComponent);
    d.ref("Mesh", &TransparentObject::Mesh)
        .material("OpaqueMaterial", &TransparentObject::OpaqueMaterial)
        .material("TransparentMaterial", &TransparentObject::TransparentMaterial);
}

void TransparentObject::start() {
    // Sets the opaque look explicitly, so the wall begins in the state that onTriggerExit
    // restores, whatever material the mesh was authored with.
    if (Mesh) Mesh->material = OpaqueMaterial;
}

void TransparentObject::onTriggerEnter(Collider& other) {
    if (isPlayer(other) && Mesh) Mesh->material = TransparentMaterial;
}

void TransparentObject::onTriggerExit(Collider& other) {
    if (isPlayer(other) && Mesh) Mesh->material = OpaqueMaterial;
}

RR_DESCRIBE(ObjectsDestroyer, Component) {
    d.category(kCourseComponent);
    d.ref("Objects", &ObjectsDestroyer::Objects)
        .ref("ExplosionParticle", &ObjectsDestroyer::ExplosionParticle)
        .op("RenameObject", &ObjectsDestroyer::RenameObject)
        .op("SetParetnChildIndex", &ObjectsDestroyer::SetParetnChildIndex);
}

void ObjectsDestroyer::start() {
    // Hidden here so that showing it in onTriggerEnter is what makes the explosion appear.
    show(ExplosionParticle, false);
}

void ObjectsDestroyer::onTriggerEnter(Collider& other) {
    // Several rider colliders can enter in the same step; the first one blows the zone.
    if (!isPlayer(other) || !gameObject().activeInHierarchy()) return;
    for (const Ref<GameObject>& o : Objects) {
        show(o, false);
        // Inside the loop, so three listed objects request the sound three times, and an empty
        // list explodes without it.
        playSound(SoundEffect::PropDestroyed);
    }
    show(ExplosionParticle, true);
    // This makes the activeInHierarchy test above fail for the next collider, which keeps the
    // explosion to a single run.
    gameObject().setActive(false);
    if (auto* box = gameObject().getComponent<BoxCollider>()) box->setEnabled(false);
}

void ObjectsDestroyer::RenameObject() {
    for (const Ref<GameObject>& o : Objects) prefixName(o, "Objects Destroyer ");
}

void ObjectsDestroyer::SetParetnChildIndex() {
    for (const Ref<GameObject>& o : Objects) moveUnderOwnParent(o, *this);
}

}  // namespace rr::game
