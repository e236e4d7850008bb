/*
 * Puts renderers and blob shadows on the render world's lists while they are enabled, and works
 * out the box of a placed mesh. Enabling creates the render world if there is none yet; disabling
 * only looks for one, since the runtime may be tearing down without it.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/render_world.h"

namespace rr {

RR_DESCRIBE(MeshRenderer, Component) {
    d.get("mesh", [](const MeshRenderer& r) { return r.mesh ? r.mesh->name : std::string(); });
    d.get("material", [](const MeshRenderer& r) { return r.material ? r.material->name() : std::string(); });
    d.field("receiveShadows", &MeshRenderer::receiveShadows);
}

RR_DESCRIBE(BlobShadow, Component) {
    d.field("radius", &BlobShadow::radius);
    d.field("maxDistance", &BlobShadow::maxDistance);
    d.field("opacity", &BlobShadow::opacity);
}

void MeshRenderer::onEnable() { renderWorldOf(*this, true)->add(this); }

void MeshRenderer::onDisable() {
    if (auto* w = renderWorldOf(*this, false)) w->remove(this);
}

Bounds MeshRenderer::worldBounds() const {
    if (!mesh) return {transform().position(), transform().position()};
    Bounds local = mesh->bounds();
    Mat4 m = localToWorld();
    Bounds out{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    // A rotated box needs all eight corners. Each bit of i picks max or min on one axis, so i = 5
    // takes max x, min y, max z. The result can be looser than the turned mesh itself.
    for (int i = 0; i < 8; ++i) {
        Vec3 corner{i & 1 ? local.max.x : local.min.x, i & 2 ? local.max.y : local.min.y, i & 4 ? local.max.z : local.min.z};
        Vec3 p = m.transformPoint(corner);
        for (int k = 0; k < 3; ++k) {
            out.min[k] = std::min(out.min[k], p[k]);
            out.max[k] = std::max(out.max[k], p[k]);
        }
    }
    return out;
}

void BlobShadow::onEnable() { renderWorldOf(*this, true)->add(this); }

void BlobShadow::onDisable() {
    if (auto* w = renderWorldOf(*this, false)) w->remove(this);
}

}  // namespace rr
