/*
 * Keeps the lists a frame is drawn from, answers fog and ground queries, and holds materials by
 * name. Renderers remember their index in the list, so removing one only blanks its entry, and the
 * next call of renderers() closes the gaps and renumbers the rest. groundBelow reads through
 * renderers() and so sees no blanks.
 */
#include "engine/render/render_world.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace rr {

float RenderSettings::fogFactor(float d) const {
    if (!fog) return 0;
    switch (fogMode) {
    case FogMode::Linear:
        // A range with no width becomes a hard edge at the end distance instead of a division by
        // zero.
        if (fogEndDistance <= fogStartDistance) return d >= fogEndDistance ? 1.f : 0.f;
        return clamp01((d - fogStartDistance) / (fogEndDistance - fogStartDistance));
    // At density 0.01 and distance 50 this hides 0.39 and the squared form 0.22; both reach 0.63
    // at distance 100.
    case FogMode::Exponential: return 1 - std::exp(-fogDensity * d);
    case FogMode::ExponentialSquared: return 1 - std::exp(-(fogDensity * d) * (fogDensity * d));
    }
    return 0;
}

std::vector<Camera*> RenderWorld::cameras() const {
    std::vector<Camera*> out = cameras_;
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* RenderWorld::mainCamera() const {
    auto all = cameras();
    for (auto* c : all)
        if (c->gameObject().compareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

MaterialRef RenderWorld::createMaterial(std::string name, ShaderKind shader, Color color) {
    auto m = makeMaterial(name, shader, color);
    // The name is moved only after makeMaterial has used it. A name already taken now finds the
    // new material, while holders of the old one keep theirs.
    materials_[std::move(name)] = m;
    return m;
}

MaterialRef RenderWorld::material(std::string_view name) const {
    auto it = materials_.find(std::string(name));
    return it == materials_.end() ? nullptr : it->second;
}

void RenderWorld::add(MeshRenderer* r) {
    r->worldSlot_ = renderers_.size();
    renderers_.push_back(r);
}

void RenderWorld::remove(MeshRenderer* r) {
    // A renderer that is not listed fails this check, so a second removal changes nothing.
    if (r->worldSlot_ >= renderers_.size() || renderers_[r->worldSlot_] != r) return;
    renderers_[r->worldSlot_] = nullptr;
    ++rendererHoles_;
}

// Later adds and removals change the very vector this returns, so do not enable or disable
// renderers while walking it.
const std::vector<MeshRenderer*>& RenderWorld::renderers() const {
    if (rendererHoles_ == 0) return renderers_;
    std::erase(renderers_, nullptr);
    for (size_t i = 0; i < renderers_.size(); ++i) renderers_[i]->worldSlot_ = i;
    rendererHoles_ = 0;
    return renderers_;
}

std::optional<GroundHit> RenderWorld::groundBelow(Vec3 from, float maxDistance, const GameObject* ignore) const {
    std::optional<GroundHit> best;
    for (const MeshRenderer* r : renderers()) {
        if (!r->mesh || !r->receiveShadows) continue;
        const GameObject& go = r->gameObject();
        if (ignore && (&go == ignore || go.transform().isChildOf(ignore->transform()))) continue;
        Bounds b = r->worldBounds();
        if (from.x < b.min.x || from.x > b.max.x || from.z < b.min.z || from.z > b.max.z) continue;
        if (b.min.y > from.y || b.max.y < from.y - maxDistance) continue;
        if (best && b.max.y < best->point.y) continue;
        // A vertical ray against each world-space triangle, in the xz plane with barycentric weights.
        Mat4 m = r->localToWorld();
        const auto& v = r->mesh->vertices;
        const auto& idx = r->mesh->indices;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            Vec3 a = m.transformPoint(v[idx[i]].position), bb = m.transformPoint(v[idx[i + 1]].position),
                 c = m.transformPoint(v[idx[i + 2]].position);
            Vec3 n = cross(bb - a, c - a);
            if (n.y <= 1e-6f) continue;  // only faces that look up can be stood on
            float d = (bb.x - a.x) * (c.z - a.z) - (c.x - a.x) * (bb.z - a.z);
            if (std::abs(d) < 1e-9f) continue;
            // s and t are the weights of bb and c; a has the rest. For a (0, 0, 0), bb (0, 1, 1),
            // c (1, 2, 0) and a ray at x 0.25, z 0.5: d = -1, s = 0.5, t = 0.25, so y = 0.5 * 1 +
            // 0.25 * 2 = 1.
            float s = ((from.x - a.x) * (c.z - a.z) - (c.x - a.x) * (from.z - a.z)) / d;
            float t = ((bb.x - a.x) * (from.z - a.z) - (from.x - a.x) * (bb.z - a.z)) / d;
            if (s < 0 || t < 0 || s + t > 1) continue;
            float y = a.y + s * (bb.y - a.y) + t * (c.y - a.y);
            if (y > from.y || y < from.y - maxDistance) continue;
            if (!best || y > best->point.y) best = GroundHit{{from.x, y, from.z}, n.normalized(), r};
        }
    }
    return best;
}

}  // namespace rr
