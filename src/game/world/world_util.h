#pragma once
// Small helpers the course props share.
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/render/mesh_renderer.h"

namespace rr::game {

/// Zones are authored with a visible box and a marker child; in play only their trigger volume stays.
inline void hideZoneMarkers(Component& zone, bool firstChild = true) {
    if (auto* mesh = zone.gameObject().getComponent<MeshRenderer>()) mesh->setEnabled(false);
    if (firstChild && zone.transform().childCount() > 0) zone.transform().child(0).gameObject().setActive(false);
}

/// Scaled seconds of play, as the swinging and pulsing props read it; inside a physics step it is the
/// step's own time, so every step of one frame gets its own phase.
inline float gameTime(const Component& c) {
    const Time& t = c.runtime().time();
    return float(t.inFixedStep ? t.fixedTime : t.time);
}

}  // namespace rr::game
