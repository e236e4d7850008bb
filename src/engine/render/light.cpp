/*
 * Registers the sun with the render world while it is enabled; disabling does nothing when no
 * world is found.
 */
#include "engine/render/light.h"

#include "engine/render/render_world.h"

namespace rr {

RR_DESCRIBE(Light, Component) {
    d.field("intensity", &Light::intensity);
    d.field("shadowStrength", &Light::shadowStrength);
}

void Light::onEnable() { renderWorldOf(*this, true)->add(this); }

void Light::onDisable() {
    if (auto* w = renderWorldOf(*this, false)) w->remove(this);
}

}  // namespace rr
