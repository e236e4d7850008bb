#pragma once
// The render model of one runtime: what the front end draws each frame. Cameras, renderers, lights,
// particle systems and blob shadows enter it while they are active and enabled, and leave when they
// are not, so the front end walks short lists instead of the whole scene.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/render/material.h"

namespace rr {

class Camera;
class MeshRenderer;
class Light;
class ParticleSystem;
class BlobShadow;

enum class FogMode { Linear, Exponential, ExponentialSquared };

/// Scene-wide look: fog, ambient light and the sky's colours.
struct RenderSettings {
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    Color ambientLight{0.42f, 0.45f, 0.5f, 1};
    Color skyTop{0.25f, 0.48f, 0.85f, 1};
    Color skyHorizon{0.75f, 0.85f, 0.95f, 1};
    Color skyGround{0.42f, 0.4f, 0.38f, 1};
    /// How much of the sky the clouds cover, 0 (a clear sky) to 1; the renderer's "clouds" texture.
    float cloudCover = 0;

    /// How much of a surface at `distance` the fog hides, 0..1.
    float fogFactor(float distance) const;
};

struct GroundHit {
    Vec3 point;
    Vec3 normal;
    const MeshRenderer* renderer = nullptr;
};

class RenderWorld : public RuntimeService {
public:
    explicit RenderWorld(Runtime& rt) : rt_(rt) {}

    /// Each scene starts from the default look, so fog or a sky set by one scene does not leak into the next.
    RenderSettings settings;
    void sceneLoading(int) override { settings = RenderSettings{}; }

    /// Enabled cameras of active objects in draw order: lower `depth` first, ties in the order they
    /// became active.
    std::vector<Camera*> cameras() const;
    /// The first drawn camera tagged "MainCamera", else the first drawn one; null when none is on.
    Camera* mainCamera() const;
    /// Enabled renderers of active objects, in the order they were enabled.
    const std::vector<MeshRenderer*>& renderers() const;
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
    const std::vector<BlobShadow*>& blobShadows() const { return shadows_; }
    /// The directional light: the first one that became active.
    Light* light() const { return lights_.empty() ? nullptr : lights_.front(); }

    /// Materials by name, so UI elements and scene data can name a shared material.
    MaterialRef createMaterial(std::string name, ShaderKind shader = ShaderKind::Lit, Color color = Color::white());
    MaterialRef material(std::string_view name) const;

    /// The highest surface of a shadow-receiving renderer straight below `from`, within `maxDistance`.
    std::optional<GroundHit> groundBelow(Vec3 from, float maxDistance, const GameObject* ignore = nullptr) const;

    // Registration, from the components' enable and disable hooks.
    void add(Camera* c) { cameras_.push_back(c); }
    void remove(Camera* c) { erase(cameras_, c); }
    void add(MeshRenderer* r);
    void remove(MeshRenderer* r);
    void add(Light* l) { lights_.push_back(l); }
    void remove(Light* l) { erase(lights_, l); }
    void add(ParticleSystem* p) { particles_.push_back(p); }
    void remove(ParticleSystem* p) { erase(particles_, p); }
    void add(BlobShadow* s) { shadows_.push_back(s); }
    void remove(BlobShadow* s) { erase(shadows_, s); }

    Runtime& runtime() const { return rt_; }

private:
    template <class T>
    static void erase(std::vector<T*>& v, T* p) {
        std::erase(v, p);
    }
    Runtime& rt_;
    std::vector<Camera*> cameras_;
    // A removed renderer leaves a hole that the next reading closes, so tearing down a course of
    // thousands of pieces does not shift the list once per piece.
    mutable std::vector<MeshRenderer*> renderers_;
    mutable size_t rendererHoles_ = 0;
    std::vector<Light*> lights_;
    std::vector<ParticleSystem*> particles_;
    std::vector<BlobShadow*> shadows_;
    std::unordered_map<std::string, MaterialRef> materials_;
};

/// The render world of a component's runtime, or null while the runtime tears down without one.
template <class C>
RenderWorld* renderWorldOf(C& c, bool create) {
    return create ? &c.runtime().template service<RenderWorld>() : c.runtime().template findService<RenderWorld>();
}

}  // namespace rr
