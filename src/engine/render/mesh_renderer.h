#pragma once
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/matrix.h"
#include "engine/render/mesh.h"

namespace rr {

/// Draws a mesh with a material at its object's transform while enabled and active.
class MeshRenderer : public Component {
    RR_COMPONENT(MeshRenderer)
public:
    MeshRenderer() = default;
    MeshRenderer(MeshRef m, MaterialRef mat) : mesh(std::move(m)), material(std::move(mat)) {}

    MeshRef mesh;
    MaterialRef material;  // shared: a property set on it shows on every renderer that uses it
    bool receiveShadows = true;

    Mat4 localToWorld() const { return Mat4::trs(transform().position(), transform().rotation(), transform().lossyScale()); }
    /// The world-space box around the mesh as placed.
    Bounds worldBounds() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderWorld;
    size_t worldSlot_ = 0;  // where the render world lists it while enabled
};

/// A soft dark disc on the ground below its object: the bike's and rider's shadows.
class BlobShadow : public Component {
    RR_COMPONENT(BlobShadow)
public:
    float radius = 1;
    float maxDistance = 30;  // no shadow when the ground is farther below than this
    float opacity = 0.6f;

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace rr
