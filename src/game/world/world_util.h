#pragma once
// Small helpers the course props share.
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"

namespace rr::game {

/// Zones are authored with a visible box and a marker child; in play only their trigger volume stays.
inline void hideZoneMarkers(Component& zone, bool firstChild = true) {
    if (auto* mesh = zone.gameObject().getComponent<MeshRenderer>()) mesh->setEnabled(false);
    if (firstChild && zone.transform().childCount() > 0)
        zone.transform().child(0).gameObject().setActive(false);
}

/// Static colliders stay where they entered the physics world unless marked; a prop that moves an
/// object marks the object's own (and its children's) so that riders hit the obstacle where it is.
inline void collidersFollow(GameObject& go) {
    for (Collider* c : go.getComponentsInChildren<Collider>(true)) {
        if (c->attachedRigidbody() || c->followsTransform) continue;
        c->followsTransform = true;
        // The mark is read when a collider enters the world; one already in is put back in.
        if (c->inWorld()) {
            c->setEnabled(false);
            c->setEnabled(true);
        }
    }
}

/// Scaled seconds of play, as the swinging and pulsing props read it; inside a physics step it is the
/// step's own time, so every step of one frame gets its own phase.
inline float gameTime(const Component& c) {
    const Time& t = c.runtime().time();
    return float(t.inFixedStep ? t.fixedTime : t.time);
}

}  // namespace rr::game
