#pragma once
// Materials: which shader draws a surface and the named properties the game sets on it at run time
// ("_MainTex", "_Power", "_PlaneDir", "_GlossTime", colours). Renderers share a material by handle, so
// setting a property on it changes every surface that uses it, as the game expects.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace rr {

enum class ShaderKind {
    Lit,          // diffuse lighting from the directional light, fog
    Unlit,        // colour and texture only, still fogged
    Transparent,  // lit, alpha blended, drawn after the opaque surfaces
    Reveal,       // lit, cut by the plane in "_PlaneDir" (x, y, z normal, w offset, object space)
    Gloss,        // a bright band that sweeps across the surface as "_GlossTime" grows
    Greyscale,    // full-screen pass: mixes the picture toward grey by "_Power"
    Particle,     // additive, for flames and sparks
};

const char* shaderKindName(ShaderKind k);

class Material {
public:
    explicit Material(std::string name = "Material", ShaderKind shader = ShaderKind::Lit)
        : name_(std::move(name)), shader_(shader) {}

    const std::string& name() const { return name_; }
    ShaderKind shader() const { return shader_; }
    void setShader(ShaderKind s) { shader_ = s; }

    /// The main colour, "_Color".
    Color color() const { return getColor("_Color", Color::white()); }
    void setColor(Color c) { setColor("_Color", c); }
    /// The main texture's procedural name, "_MainTex"; empty for none.
    std::string mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(std::string name) { setTexture("_MainTex", std::move(name)); }
    /// Tiling (x, y) and offset (z, w) of the main texture, "_MainTex_ST".
    void setTiling(float x, float y) { setVector("_MainTex_ST", {x, y, 0, 0}); }

    void setFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
    float getFloat(std::string_view name, float fallback = 0) const;
    bool hasFloat(std::string_view name) const { return floats_.contains(std::string(name)); }
    void setVector(std::string_view name, Vec4 v) { vectors_[std::string(name)] = v; }
    Vec4 getVector(std::string_view name, Vec4 fallback = {}) const;
    bool hasVector(std::string_view name) const { return vectors_.contains(std::string(name)); }
    void setColor(std::string_view name, Color c) { colors_[std::string(name)] = c; }
    Color getColor(std::string_view name, Color fallback = Color::white()) const;
    void setTexture(std::string_view name, std::string texture) { textures_[std::string(name)] = std::move(texture); }
    std::string getTexture(std::string_view name) const;

    /// Drawn after the opaque surfaces, back to front, without writing depth.
    bool transparent() const { return shader_ == ShaderKind::Transparent || shader_ == ShaderKind::Particle || color().a < 1; }

private:
    std::string name_;
    ShaderKind shader_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Vec4, std::less<>> vectors_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, std::string, std::less<>> textures_;
};

using MaterialRef = std::shared_ptr<Material>;

inline MaterialRef makeMaterial(std::string name, ShaderKind shader = ShaderKind::Lit, Color color = Color::white()) {
    auto m = std::make_shared<Material>(std::move(name), shader);
    m->setColor(color);
    return m;
}

}  // namespace rr
