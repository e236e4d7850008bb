/*
 * Registers cameras with the render world and turns world points into screen pixels. Enabling adds
 * the camera and disabling removes it. Both matrices are rebuilt from the current fields and
 * transform on each call, so a changed field or a moved object takes effect at once.
 */
#include "engine/render/camera.h"

#include "engine/render/render_world.h"

namespace rr {

RR_DESCRIBE(Camera, Component) {
    d.field("fieldOfView", &Camera::fieldOfView);
    d.field("nearClipPlane", &Camera::nearClipPlane);
    d.field("farClipPlane", &Camera::farClipPlane);
    d.field("clearFlags", &Camera::clearFlags);
    d.field("depth", &Camera::depth);
}

RR_DESCRIBE(FullScreenEffect, Component) {
    d.get("material", [](const FullScreenEffect& e) { return e.material ? e.material->name() : std::string(); });
}

void Camera::onEnable() { renderWorldOf(*this, true)->add(this); }

void Camera::onDisable() {
    if (auto* w = renderWorldOf(*this, false)) w->remove(this);
}

Mat4 Camera::viewMatrix() const { return Mat4::view(transform().position(), transform().rotation()); }

Mat4 Camera::projectionMatrix(float aspect) const {
    // A zero or negative aspect falls back to a square picture.
    return Mat4::perspective(fieldOfView, aspect > 0 ? aspect : 1, nearClipPlane, farClipPlane);
}

Vec3 Camera::worldToScreenPoint(Vec3 world, int w, int h) const {
    Vec3 ndc = (projectionMatrix(float(w) / float(h)) * viewMatrix()).transformPoint(world);
    // Negative for a point behind the camera. The divide mirrors x and y there, so test z before
    // using them.
    float along = dot(world - transform().position(), transform().forward());
    return {(ndc.x + 1) * 0.5f * float(w), (ndc.y + 1) * 0.5f * float(h), along};
}

std::vector<FullScreenEffect*> Camera::effects() const {
    std::vector<FullScreenEffect*> out;
    for (auto* e : gameObject().getComponents<FullScreenEffect>())
        if (e->isActiveAndEnabled() && e->material) out.push_back(e);
    return out;
}

}  // namespace rr
