#pragma once
// Trigger zones along a course that act on other objects when the rider reaches them: raise or turn
// a hidden obstacle, switch an object, make a wall see-through, blow objects away.
#include <vector>

#include "engine/core/object.h"
#include "engine/render/material.h"

namespace rr {
class MeshRenderer;
}

namespace rr::game {

/// Moves an obstacle out of the way at the start and snaps it back in front of the rider.
class AutoMove : public Component {
    RR_COMPONENT(AutoMove)
public:
    Ref<GameObject> ObjectToRotate;
    bool x = false, y = true, z = false;
    Vec3 startingPosition;

    // Level authoring.
    void RenameObject();
    void SetParetnChildIndex();

    void onTriggerEnter(Collider& other) override;

protected:
    void start() override;
};

/// Turns an obstacle to a new angle when the rider reaches the zone.
class AutoRotate : public Component {
    RR_COMPONENT(AutoRotate)
public:
    Ref<GameObject> ObjectToRotate;
    Vec3 newRotation;  // local Euler angles, degrees

    void RenameObject();
    void SetParetnChildIndex();

    void onTriggerEnter(Collider& other) override;

protected:
    void start() override;
};

/// Switches an object on (or off) when the front wheel reaches the zone; it starts the other way.
class SetSceneObject : public Component {
    RR_COMPONENT(SetSceneObject)
public:
    Ref<GameObject> SceneObject;
    bool status = true;
    bool playSound = false;
    int audioClipIndex = 0;

    void onTriggerEnter(Collider& other) override;

protected:
    void start() override;
};

/// A wall that turns see-through while the rider is inside its volume.
class TransparentObject : public Component {
    RR_COMPONENT(TransparentObject)
public:
    Ref<MeshRenderer> Mesh;
    MaterialRef TransparentMaterial, OpaqueMaterial;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

protected:
    void start() override;
};

/// Blows a set of objects away in one explosion, once.
class ObjectsDestroyer : public Component {
    RR_COMPONENT(ObjectsDestroyer)
public:
    std::vector<Ref<GameObject>> Objects;
    Ref<GameObject> ExplosionParticle;

    void RenameObject();
    void SetParetnChildIndex();

    void onTriggerEnter(Collider& other) override;

protected:
    void start() override;
};

}  // namespace rr::game
