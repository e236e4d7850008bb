/*
 * Looks up named shader properties, each value type in its own map, so a float and a colour can
 * share a name without clashing.
 */
#include "engine/render/material.h"

namespace rr {

float Material::getFloat(std::string_view name, float fallback) const {
    // A find rather than operator[], so asking for a missing name does not insert it and hasFloat
    // stays false.
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

Vec4 Material::getVector(std::string_view name, Vec4 fallback) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? fallback : it->second;
}

Color Material::getColor(std::string_view name, Color fallback) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
}

std::string Material::getTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? std::string() : it->second;
}

const char* shaderKindName(ShaderKind k) {
    switch (k) {
    case ShaderKind::Lit: return "Lit";
    case ShaderKind::Unlit: return "Unlit";
    case ShaderKind::Transparent: return "Transparent";
    case ShaderKind::Reveal: return "Reveal";
    case ShaderKind::Gloss: return "Gloss";
    case ShaderKind::Greyscale: return "Greyscale";
    case ShaderKind::Particle: return "Particle";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "?";
}

}  // namespace rr
