#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/matrix.h"

namespace rr {

class FullScreenEffect;

enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing };

/// A view of the scene. Cameras draw in order of `depth`; a later camera that clears only depth
/// draws over the earlier ones.
class Camera : public Component {
    RR_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClear clearFlags = CameraClear::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    /// Pixels from the bottom left (z: distance along the view) of a world point on a screen of this size.
    Vec3 worldToScreenPoint(Vec3 world, int screenWidth, int screenHeight) const;
    /// The enabled full-screen effects on this camera's object, in the order they were added.
    std::vector<FullScreenEffect*> effects() const;

protected:
    void onEnable() override;
    void onDisable() override;
};

/// A full-screen pass: while enabled, every frame its camera renders is drawn through `material`
/// (for example the Greyscale shader driven by "_Power").
class FullScreenEffect : public Component {
    RR_COMPONENT(FullScreenEffect)
public:
    MaterialRef material;
};

}  // namespace rr
